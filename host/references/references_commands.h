// Binds search_local_zotero (the local reference library search) to the
// command table.
#pragma once

#include "app/command_table.h"

namespace orlix {

void register_references_commands(CommandTable& table);

}  // namespace orlix
