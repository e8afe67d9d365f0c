// Binds list_system_fonts to the command table.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/command_table.h"

namespace orlix {

// Where the family names come from (the system's fontconfig; tests give a
// configuration of their own).
using FontFamilySource = std::function<std::vector<std::string>()>;

void register_fonts_commands(CommandTable& table, FontFamilySource source);
void register_fonts_commands(CommandTable& table);

}  // namespace orlix
