// Binds the archive area's host commands to the command table.
#pragma once

#include "app/command_table.h"

namespace orlix {

void register_archive_commands(CommandTable& table);

}  // namespace orlix
