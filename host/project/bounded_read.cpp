// Bounded file reads with open(2)/read(2).
#include "project/bounded_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "app/command_table.h"
#include "project/path_text.h"

namespace orlix {

namespace {

constexpr std::size_t kPieceBytes = 1 << 20;

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Opens a regular file for reading. Gives -1 for a missing file when
// `absent_ok`, else throws; `size` receives the size the file reports.
int open_regular_file(const std::string& path, Links links, bool absent_ok, std::size_t& size) {
  // O_NONBLOCK keeps open() from waiting on a pipe that has no writer; the
  // type check below refuses such files before any read.
  int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
  if (links == Links::DoNotFollow) flags |= O_NOFOLLOW;
  const int fd = open(path.c_str(), flags);
  if (fd < 0) {
    if (errno == ENOENT && absent_ok) return -1;
    throw CommandError(system_message(errno));
  }
  struct stat info;
  const char* refusal = nullptr;
  int error = 0;
  if (fstat(fd, &info) != 0) {
    error = errno;
  } else if (S_ISDIR(info.st_mode)) {
    error = EISDIR;
  } else if (!S_ISREG(info.st_mode)) {
    refusal = kNotARegularFile;
  }
  if (error != 0 || refusal != nullptr) {
    close(fd);
    throw CommandError(refusal != nullptr ? std::string(refusal) : system_message(error));
  }
  size = info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0;
  return fd;
}

// read(2) without giving up on interruptions; throws on errors.
std::size_t read_some(int fd, std::uint8_t* into, std::size_t most) {
  for (;;) {
    const ssize_t step = read(fd, into, most);
    if (step >= 0) return static_cast<std::size_t>(step);
    if (errno != EINTR) throw CommandError(system_message(errno));
  }
}

}  // namespace

std::optional<std::vector<std::uint8_t>> read_bounded_file_if_present(const std::string& path, Links links,
                                                                      std::size_t limit, const char* too_large) {
  std::size_t reported = 0;
  const int fd = open_regular_file(path, links, true, reported);
  if (fd < 0) return std::nullopt;
  Descriptor file(fd);

  // Sized from the reported length (plus the byte that would prove the file
  // too large), grown if the file grows meanwhile.
  const std::size_t most = limit + 1;
  std::vector<std::uint8_t> bytes(std::min(reported, limit) + 1);
  std::size_t filled = 0;
  while (filled < most) {
    if (filled == bytes.size()) bytes.resize(std::min(most, std::max<std::size_t>(bytes.size() * 2, 4096)));
    const std::size_t step = read_some(file.get(), bytes.data() + filled, bytes.size() - filled);
    if (step == 0) break;
    filled += step;
  }
  if (filled > limit) throw CommandError(too_large);
  bytes.resize(filled);
  return bytes;
}

std::vector<std::uint8_t> read_bounded_file(const std::string& path, Links links, std::size_t limit,
                                            const char* too_large) {
  std::optional<std::vector<std::uint8_t>> bytes = read_bounded_file_if_present(path, links, limit, too_large);
  if (!bytes) throw CommandError(system_message(ENOENT));
  return std::move(*bytes);
}

std::size_t read_bounded_file_in_pieces(const std::string& path, Links links, const FilePiece& piece,
                                        std::size_t limit, const char* too_large) {
  std::size_t reported = 0;
  Descriptor file(open_regular_file(path, links, false, reported));
  std::vector<std::uint8_t> buffer(std::min(kPieceBytes, limit + 1));
  std::size_t total = 0;
  for (;;) {
    const std::size_t want = std::min(buffer.size(), limit + 1 - total);
    const std::size_t step = read_some(file.get(), buffer.data(), want);
    if (step == 0) return total;
    if (total + step > limit) throw CommandError(too_large);
    total += step;
    piece(buffer.data(), step);
  }
}

}  // namespace orlix
