// Temporary-file writes with fsync and rename(2)/renameat2(2); random names
// from OpenSSL's generator.
#include "project/durable_file.h"

#include <fcntl.h>
#include <openssl/rand.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "app/command_table.h"
#include "project/path_text.h"

namespace orlix {

namespace {

// The 62 symbols a temporary name draws from; sizeof also counts the terminating null, which
// temporary_file_name subtracts.
constexpr char kNameAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// How many names the TemporaryFile constructor tries before it reports the EEXIST of the last
// collision.
constexpr int kNameAttempts = 32;

// A bare name such as "notes.owrite" has an empty parent, which becomes "." so that the temporary
// file and the folder flush both use the current folder.
std::string parent_folder(const std::string& target) {
  const std::string folder = std::filesystem::path(target).parent_path().string();
  return folder.empty() ? "." : folder;
}

// Flushes the folder's entries (a move just done) to disk. The file itself is
// already durable, so a folder that cannot be opened is only a late entry.
void sync_folder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// Returns 0 or the errno value of the move.
int move_file(const std::string& from, const std::string& to, Replace replace) {
  // With replacement allowed, plain rename(2) swaps the target atomically; with Replace::Never,
  // RENAME_NOREPLACE makes the call fail with EEXIST when the target exists.
  if (replace == Replace::Allowed) return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  const int error = errno;
  // Only the errors meaning the flag or call is unsupported fall back; EEXIST and every other
  // failure are returned as they are.
  if (error != EINVAL && error != ENOSYS && error != EOPNOTSUPP) return error;
  // File systems without RENAME_NOREPLACE: link() fails when the name exists.
  if (link(from.c_str(), to.c_str()) != 0) return errno;
  // After the link both names refer to the same file, so removing the temporary name leaves only
  // the target.
  unlink(from.c_str());
  return 0;
}

}  // namespace

std::string temporary_file_name() {
  constexpr unsigned kAlphabetSize = sizeof(kNameAlphabet) - 1;  // 62
  std::string name = ".tmp";
  // Six symbols follow ".tmp". Rejected values can leave the name short after a batch of 16 bytes,
  // and the loop then draws another batch.
  while (name.size() < 10) {
    unsigned char random[16];
    if (RAND_bytes(random, sizeof random) != 1) throw std::runtime_error("the random generator failed");
    for (unsigned char value : random) {
      // 248 = 4 * 62: values above it would favour the first letters.
      if (value >= 248 || name.size() == 10) continue;
      name += kNameAlphabet[value % kAlphabetSize];
    }
  }
  return name;
}

void create_folders(const std::string& folder) {
  std::vector<std::filesystem::path> missing;
  // Walks upward from the folder to the first existing ancestor, collecting each missing level
  // nearest first; an existing non-folder on the way fails with ENOTDIR. For "/a/b/c" where only
  // "/a" exists, missing holds "/a/b/c" then "/a/b".
  for (std::filesystem::path at = folder; !at.empty(); at = at.parent_path()) {
    struct stat info;
    if (stat(at.c_str(), &info) == 0) {
      if (!S_ISDIR(info.st_mode)) throw CommandError(system_message(ENOTDIR));
      break;
    }
    if (errno != ENOENT) throw CommandError(system_message(errno));
    missing.push_back(at);
    // The root is its own parent, so the walk stops there; a relative path stops when its parent
    // becomes empty.
    if (at == at.parent_path()) break;
  }
  // Creates the outermost level first, "/a/b" then "/a/b/c" in the example; EEXIST is tolerated,
  // so a level created meanwhile does not fail.
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) throw CommandError(system_message(errno));
  }
}

TemporaryFile::TemporaryFile(const std::string& folder, FileMode mode) {
  for (int attempt = 0; fd_ < 0; ++attempt) {
    path_ = (std::filesystem::path(folder) / temporary_file_name()).string();
    // O_EXCL makes creation fail with EEXIST instead of opening an existing file, and O_NOFOLLOW
    // refuses a link at that name; the umask filters mode.bits here.
    fd_ = open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode.bits);
    if (fd_ < 0 && (errno != EEXIST || attempt + 1 == kNameAttempts)) throw CommandError(system_message(errno));
  }
  // fchmod sets the bits exactly, ignoring the umask. The constructor cleans up itself because a
  // throwing constructor never runs the destructor; errno is saved first since close and unlink
  // may change it.
  if (mode.exact && fchmod(fd_, mode.bits) != 0) {
    const int error = errno;
    close(fd_);
    fd_ = -1;
    unlink(path_.c_str());
    throw CommandError(system_message(error));
  }
}

TemporaryFile::~TemporaryFile() {
  if (fd_ >= 0) close(fd_);
  // Until persist marks the file placed, the temporary name is removed, so an abandoned write
  // leaves nothing behind.
  if (!placed_) unlink(path_.c_str());
}

void TemporaryFile::append(const std::uint8_t* data, std::size_t size) {
  if (fd_ < 0) throw std::logic_error("append to the finished temporary file " + path_);
  // write may store fewer bytes than asked, so the loop continues from where it stopped; EINTR
  // retries the same piece.
  for (std::size_t written = 0; written < size;) {
    const ssize_t step = write(fd_, data + written, size - written);
    if (step < 0) {
      if (errno == EINTR) continue;
      throw CommandError(system_message(errno));
    }
    written += static_cast<std::size_t>(step);
  }
}

void TemporaryFile::finish() {
  // A second call does nothing, so persist can finish a file the caller already finished.
  if (fd_ < 0) return;
  if (fsync(fd_) != 0) throw CommandError(system_message(errno));
  const int fd = fd_;
  // fd_ is cleared before close so that neither the destructor nor another call closes the
  // descriptor again, even when close reports an error.
  fd_ = -1;
  if (close(fd) != 0) throw CommandError(system_message(errno));
}

void TemporaryFile::persist(const std::string& target, Replace replace) {
  finish();
  const int error = move_file(path_, target, replace);
  placed_ = true;  // in place, or removed right here
  if (error != 0) {
    unlink(path_.c_str());
    throw CommandError(kPersistFailed + system_message(error));
  }
  sync_folder(parent_folder(target));
}

void write_file_durably(const std::string& target, const std::uint8_t* data, std::size_t size, Replace replace,
                        FileMode mode) {
  // The temporary file lives in the target's folder so the move stays on one file system, where
  // rename(2) is atomic.
  TemporaryFile temporary(parent_folder(target), mode);
  temporary.append(data, size);
  temporary.persist(target, replace);
}

}  // namespace orlix
