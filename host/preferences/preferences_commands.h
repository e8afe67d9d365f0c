// Binds preferences_read and preferences_write ("settings.json" in the
// application folder) to the command table.
#pragma once

#include "app/command_table.h"

namespace orlix {

inline constexpr const char* kSettingsFileName = "settings.json";

void register_preferences_commands(CommandTable& table);

}  // namespace orlix
