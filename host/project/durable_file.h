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

// A temporary file being written. It is removed when the object goes away
// unless it was moved into place. Failures throw CommandError with the
// system's message.
class TemporaryFile {
 public:
  TemporaryFile(const std::string& folder, FileMode mode);
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  void append(const std::uint8_t* data, std::size_t size);
  // Flushes the content to disk and closes the file.
  void finish();
  // Finishes if needed, then moves the file to `target` (replacing an
  // existing target, or failing if one exists with Replace::Never) and
  // flushes the folder. A failed move removes the temporary file and says
  // "failed to persist temporary file: " followed by the system's message.
  void persist(const std::string& target, Replace replace);

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int fd_ = -1;
  bool placed_ = false;  // moved into place (or removed after a failed move)
};

// Creates `folder` and its missing parents, each new one with mode 0700.
// Throws CommandError with the system's message.
void create_folders(const std::string& folder);

// Writes `size` bytes to a temporary file in the target's folder and moves
// it onto `target`. On failure nothing stays behind and the target is as it was.
void write_file_durably(const std::string& target, const std::uint8_t* data, std::size_t size, Replace replace,
                        FileMode mode);

// ".tmp" followed by six random letters and digits.
std::string temporary_file_name();

}  // namespace orlix
