// The host's small JSON-object files in the application folder
// ("settings.json", "recent-documents.json"): a bounded reader and a writer
// that replaces the file atomically with sorted, two-space-indented JSON.
#pragma once

#include <cstddef>
#include <exception>
#include <optional>
#include <string>

#include "app/command_table.h"
#include "app/host_context.h"

namespace orlix {

inline constexpr std::size_t kMaxSettingsBytes = 262'144;  // 256 KiB, on reading and on writing
inline constexpr const char* kSettingsFileTooLarge = "The settings file is too large.";
inline constexpr const char* kExpectedSettingsObject = "Expected a JSON object for settings.";
inline constexpr const char* kSettingsTooLarge = "The settings are too large.";
inline constexpr const char* kMissingSettingsDirectory = "Missing settings directory.";
inline constexpr const char* kUnknownPath = "unknown path";

// `name` inside the application folder; "unknown path" when the host has no
// application folder.
std::string app_folder_file(const HostPaths& paths, const std::string& name);

// The object stored in `path`, or nothing when the file does not exist.
// Failures throw CommandError: too large, not JSON (the parser's message),
// not an object, or the system's message.
std::optional<Json> read_json_object_file(const std::string& path);

// Replaces `path` with `value` written with two-space indentation, members
// sorted by name and no final line feed. The folder and its missing parents
// are created. Any failure leaves the old file as it was.
void write_json_object_file(const std::string& path, const Json& value);

// A JSON library failure as a sentence for the user (without the library's
// bracketed error code).
std::string json_error_text(const std::exception& error);

}  // namespace orlix
