// export_pdf_part: renders one PDF part payload in a hidden PDF window and
// answers the PDF's bytes as Base64. Runs on a worker; the window work runs
// on the UI thread.
#pragma once

#include <chrono>

#include "app/command_table.h"
#include "print/pdf_waiters.h"
#include "print/render_windows.h"

namespace orlix {

struct PdfTimeLimits {
  std::chrono::milliseconds readiness{45000};  // the page getting ready
  std::chrono::milliseconds writing{90000};    // the PDF being written
};

inline constexpr std::uintmax_t kMaxPdfBytes = 67108864;  // 64 MiB

Json export_pdf_part(const CallContext& call, const Json& payload, RenderWindows& windows,
                     PdfWaiters& waiters, const PdfTimeLimits& limits);

}  // namespace orlix
