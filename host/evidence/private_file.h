// Owner-only files that are created once and never replaced: the folder chain
// is created with mode 0700, the content goes to a 0600 temporary file in the
// target folder, is flushed to disk and then moved to its name only if that
// name is still free.
#pragma once

#include <filesystem>
#include <string>

namespace orlix {

// Creates `folder` and its missing parents, each new one with mode 0700.
// Returns "" or the system's message.
std::string create_private_folders(const std::filesystem::path& folder);

enum class Placement { Placed, AlreadyExists };

// Writes `content` to `target` without ever replacing an existing file.
// Throws CommandError with the system's message when writing fails, or
// "failed to persist temporary file: ..." when the final move fails for a
// reason other than an existing file. The temporary file never stays behind.
Placement place_new_private_file(const std::filesystem::path& target, const std::string& content);

}  // namespace orlix
