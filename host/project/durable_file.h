// Durable file replacement: content goes to a temporary file ".tmp" plus six
// random letters and digits in the target's folder, is flushed to disk and is
// then moved onto the target, so that the target always holds either its old
// or its new content in full. The folder is flushed after the move.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace orlix {

inline constexpr const char* kPersistFailed = "failed to persist temporary file: ";

enum class Replace { Allowed, Never };

// How a new temporary file gets its permission bits: `bits` filtered by the
// process umask (as for any newly created file), or `bits` exactly (to keep
// the mode of a file being replaced).
struct FileMode {
  mode_t bits = 0666;
  bool exact = false;
};

// Creates `folder` and its missing parents, each new one with mode 0700.
// Throws CommandError with the system's message.
void create_folders(const std::string& folder);

// Writes `size` bytes to a new temporary file in `folder` and flushes them to
// disk; returns the temporary file's path. On failure nothing stays behind
// and CommandError carries the system's message.
std::string write_temporary_file(const std::string& folder, const std::uint8_t* data, std::size_t size,
                                 FileMode mode);

// Moves `temporary` to `target` (replacing an existing target, or failing if
// one exists with Replace::Never) and flushes the folder. On failure the
// temporary file is removed and CommandError says
// "failed to persist temporary file: " followed by the system's message.
void persist_temporary_file(const std::string& temporary, const std::string& target, Replace replace);

// Both steps, in the target's folder.
void write_file_durably(const std::string& target, const std::uint8_t* data, std::size_t size, Replace replace,
                        FileMode mode);

// ".tmp" followed by six random letters and digits.
std::string temporary_file_name();

}  // namespace orlix
