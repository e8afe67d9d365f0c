// JSON-object files through nlohmann::json (whose objects keep their members
// sorted by name in byte order) and the durable file writer.
#include "preferences/json_object_file.h"

#include <filesystem>
#include <vector>

#include "project/bounded_read.h"
#include "project/durable_file.h"

namespace orlix {

// Throws when the host has no application folder; for example, app_folder "/a" with name
// "settings.json" gives "/a/settings.json".
std::string app_folder_file(const HostPaths& paths, const std::string& name) {
  if (paths.app_folder.empty()) throw CommandError(kUnknownPath);
  return (paths.app_folder / name).string();
}

std::string json_error_text(const std::exception& error) {
  std::string text = error.what();
  // Only text that starts with the library prefix and contains "] " is cut:
  // "[json.exception.parse_error.101] parse error…" becomes "parse error…".
  if (text.rfind("[json.exception.", 0) == 0) {
    const std::size_t end = text.find("] ");
    if (end != std::string::npos) text.erase(0, end + 2);
  }
  return text;
}

std::optional<Json> read_json_object_file(const std::string& path) {
  const std::optional<std::vector<std::uint8_t>> bytes =
      read_bounded_file_if_present(path, Links::Follow, kMaxSettingsBytes, kSettingsFileTooLarge);
  // A missing file gives nothing; a file above kMaxSettingsBytes throws kSettingsFileTooLarge.
  if (!bytes) return std::nullopt;
  Json value;
  try {
    value = Json::parse(bytes->begin(), bytes->end());
  } catch (const Json::exception& error) {
    throw CommandError(json_error_text(error));
  }
  if (!value.is_object()) throw CommandError(kExpectedSettingsObject);
  return value;
}

void write_json_object_file(const std::string& path, const Json& value) {
  if (!value.is_object()) throw CommandError(kExpectedSettingsObject);
  std::string text;
  try {
    // Dumping can throw on invalid UTF-8 in strings, and that failure becomes a CommandError.
    text = value.dump(2);
  } catch (const Json::exception& error) {
    throw CommandError(json_error_text(error));
  }
  // The limit applies to the written text, the same bound the reader uses, so a saved file can
  // always be read back.
  if (text.size() > kMaxSettingsBytes) throw CommandError(kSettingsTooLarge);

  const std::string folder = std::filesystem::path(path).parent_path().string();
  // A bare file name such as "settings.json" has no folder and is rejected.
  if (folder.empty()) throw CommandError(kMissingSettingsDirectory);
  create_folders(folder);
  // Owner-only: the settings hold the user's name and e-mail address.
  write_file_durably(path, reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), Replace::Allowed,
                     FileMode{0600, true});
}

}  // namespace orlix
