// Creating the owner-only identity file without races between processes:
// renameat2(RENAME_NOREPLACE), or link()+unlink() on file systems that lack it.
#include "evidence/private_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "app/command_table.h"

namespace orlix {

namespace {

std::string system_message(int error) { return std::strerror(error); }

// Moves `from` to `to` unless `to` exists. Returns 0 or an errno value.
int move_without_replacing(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  const int error = errno;
  if (error != EINVAL && error != ENOSYS && error != EOPNOTSUPP) return error;
  if (link(from.c_str(), to.c_str()) != 0) return errno;
  unlink(from.c_str());
  return 0;
}

void sync_folder(const std::filesystem::path& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;  // the file itself is already on disk; the entry follows with the next sync
  fsync(fd);
  close(fd);
}

}  // namespace

std::string create_private_folders(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> missing;
  for (std::filesystem::path at = folder; !at.empty(); at = at.parent_path()) {
    struct stat info;
    if (stat(at.c_str(), &info) == 0) break;
    if (errno != ENOENT) return system_message(errno);
    missing.push_back(at);
    if (at == at.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (mkdir(it->c_str(), 0700) != 0) {
      if (errno == EEXIST) continue;  // made by someone else meanwhile
      return system_message(errno);
    }
    chmod(it->c_str(), 0700);  // whatever the umask took away from the owner
  }
  return "";
}

Placement place_new_private_file(const std::filesystem::path& target, const std::string& content) {
  std::string temporary = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) throw CommandError(system_message(errno));

  const auto give_up = [&](int error) -> Placement {
    close(fd);
    unlink(temporary.c_str());
    throw CommandError(system_message(error));
  };
  if (fchmod(fd, 0600) != 0) return give_up(errno);
  for (std::size_t written = 0; written < content.size();) {
    const ssize_t step = write(fd, content.data() + written, content.size() - written);
    if (step < 0) {
      if (errno == EINTR) continue;
      return give_up(errno);
    }
    written += static_cast<std::size_t>(step);
  }
  if (fsync(fd) != 0) return give_up(errno);
  if (close(fd) != 0) {
    const int error = errno;
    unlink(temporary.c_str());
    throw CommandError(system_message(error));
  }

  const int error = move_without_replacing(temporary, target.string());
  if (error == 0) {
    sync_folder(target.parent_path());
    return Placement::Placed;
  }
  unlink(temporary.c_str());
  if (error == EEXIST) return Placement::AlreadyExists;
  throw CommandError("failed to persist temporary file: " + system_message(error));
}

}  // namespace orlix
