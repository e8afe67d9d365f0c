// Binds the app area's host commands: set_project_dirty, finish_close and
// read_rich_clipboard.
#pragma once

#include "app/command_table.h"

namespace orlix {

void register_app_commands(CommandTable& table);

}  // namespace orlix
