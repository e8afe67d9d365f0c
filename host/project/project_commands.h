// Binds the project file service's host commands: the open commands, the
// save dialog, the guarded write, the recent list and the attachment picker.
#pragma once

#include "app/command_table.h"
#include "project/file_dialogs.h"

namespace orlix {

// `dialogs` answers every dialog these commands show; it must outlive the
// table's handlers.
void register_project_commands(CommandTable& table, FileDialogs& dialogs);

}  // namespace orlix
