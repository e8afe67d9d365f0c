// Binds the print area's host commands: start_print, print_payload,
// export_pdf_part and native_pdf_ready.
#pragma once

#include "app/command_table.h"
#include "print/pdf_part_export.h"
#include "print/render_windows.h"

namespace orlix {

// `windows` makes and prints the rendering windows; it must outlive the
// table's handlers.
void register_print_commands(CommandTable& table, RenderWindows& windows,
                             PdfTimeLimits limits = {});

}  // namespace orlix
