// preferences_read and preferences_write. Both run on the UI thread, one at a
// time, so the settings file needs no lock of its own.
#include "preferences/preferences_commands.h"

#include "app/host_context.h"
#include "preferences/json_object_file.h"

namespace orlix {

void register_preferences_commands(CommandTable& table) {
  table.bind("preferences_read", [](const CallContext& call, const Json&) -> Json {
    std::optional<Json> settings = read_json_object_file(app_folder_file(call.host.paths, kSettingsFileName));
    if (!settings) return nullptr;
    return std::move(*settings);
  });
  table.bind("preferences_write", [](const CallContext& call, const Json& args) -> Json {
    write_json_object_file(app_folder_file(call.host.paths, kSettingsFileName), args.at("settings"));
    return nullptr;
  });
}

}  // namespace orlix
