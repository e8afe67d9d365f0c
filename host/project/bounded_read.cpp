// Bounded whole-file reads with open(2)/read(2).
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

}  // namespace

std::optional<std::vector<std::uint8_t>> read_bounded_file_if_present(const std::string& path, Links links,
                                                                      std::size_t limit, const char* too_large) {
  // O_NONBLOCK keeps open() from waiting on a pipe that has no writer; the
  // type check below refuses such files before any read.
  int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
  if (links == Links::DoNotFollow) flags |= O_NOFOLLOW;
  Descriptor file(open(path.c_str(), flags));
  if (file.get() < 0) {
    if (errno == ENOENT) return std::nullopt;
    throw CommandError(system_message(errno));
  }

  struct stat info;
  if (fstat(file.get(), &info) != 0) throw CommandError(system_message(errno));
  if (S_ISDIR(info.st_mode)) throw CommandError(system_message(EISDIR));
  if (!S_ISREG(info.st_mode)) throw CommandError(kNotARegularFile);

  const std::size_t most = limit + 1;  // one byte past the limit proves the file too large
  const std::size_t expected = info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0;
  std::vector<std::uint8_t> bytes(std::min(expected, limit) + 1);
  std::size_t filled = 0;
  while (filled < most) {
    if (filled == bytes.size()) bytes.resize(std::min(most, std::max<std::size_t>(bytes.size() * 2, 4096)));
    const ssize_t step = read(file.get(), bytes.data() + filled, bytes.size() - filled);
    if (step < 0) {
      if (errno == EINTR) continue;
      throw CommandError(system_message(errno));
    }
    if (step == 0) break;
    filled += static_cast<std::size_t>(step);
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

}  // namespace orlix
