// The steps of write_project, in order, under the write lock.
#include "project/project_write.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <vector>

#include "archive/base64.h"
#include "archive/project_archive_check.h"
#include "project/bounded_read.h"
#include "project/content_hash.h"
#include "project/durable_file.h"
#include "project/file_kinds.h"
#include "project/path_text.h"
#include "project/project_tokens.h"

namespace orlix {

namespace {

// What is at the target now, after the changed-on-disk check has passed.
struct VerifiedTarget {
  bool exists = false;
  std::vector<std::uint8_t> previous;  // its content, when it exists
  mode_t mode = 0;                     // its permission bits, when it exists
};

// Step 4: examine the target without following links and compare it with
// what the token expects.
VerifiedTarget verify_target(const ProjectTarget& target) {
  VerifiedTarget found;
  struct stat info;
  if (lstat(target.path.c_str(), &info) != 0) {
    if (errno != ENOENT) throw CommandError(system_message(errno));
    if (target.sha256) throw CommandError(kChangedOnDisk);  // it was there and is gone
    return found;
  }
  if (!S_ISREG(info.st_mode)) throw CommandError(kNoLongerRegularFile);
  found.previous = read_bounded_file(target.path, Links::DoNotFollow);
  if (!target.sha256 || content_hash(found.previous) != *target.sha256) throw CommandError(kChangedOnDisk);
  found.exists = true;
  found.mode = info.st_mode & 07777;
  return found;
}

// Step 5: the folder part must exist.
std::string destination_folder(const std::string& path) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  struct stat info;
  if (folder.empty() || stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    throw CommandError(kMissingDestinationFolder);
  }
  return folder;
}

void write_under_lock(HostContext& host, const std::string& token, const std::string& bytes_base64) {
  // 1. The token.
  const ProjectTarget target = find_token(host.state, token);

  // 2. The bytes, bounded before and after decoding.
  if (bytes_base64.size() > kMaxWriteBase64Characters) throw CommandError(kFileExceeds64MB);
  Base64Decoded decoded = base64_decode(bytes_base64);
  if (!decoded.ok) throw CommandError(decoded.error);
  const std::vector<std::uint8_t>& bytes = decoded.bytes;
  if (bytes.size() > kMaxEditorFileBytes) throw CommandError(kFileExceeds64MB);

  // 3. A project must be a readable project archive.
  const bool is_project = equals_ignoring_ascii_case(extension_of(target.path), kProjectExtension);
  if (is_project) {
    if (auto complaint = check_project_archive(bytes.data(), bytes.size())) throw CommandError(*complaint);
  }

  // 4. and 5. Nothing is written unless the target is new or unchanged.
  const VerifiedTarget current = verify_target(target);
  const std::string folder = destination_folder(target.path);

  // 6. The verified previous version becomes the backup.
  const FileMode mode = current.exists ? FileMode{current.mode, true} : FileMode{0666, false};
  if (current.exists && is_project) {
    const std::string backup = write_temporary_file(folder, current.previous.data(), current.previous.size(), mode);
    persist_temporary_file(backup, target.path + ".bak", Replace::Allowed);
  }

  // 7. and 8. The new content replaces the old one in a single move.
  const std::string temporary = write_temporary_file(folder, bytes.data(), bytes.size(), mode);
  persist_temporary_file(temporary, target.path, current.exists ? Replace::Allowed : Replace::Never);

  // 9. The token now expects what was just written.
  const ContentHash written = content_hash(bytes);
  host.state.tokens.with([&](std::map<std::string, ProjectTarget>& tokens) {
    auto found = tokens.find(token);
    if (found == tokens.end()) throw CommandError(kSaveDestinationUnavailable);
    found->second.sha256 = written;
  });
}

}  // namespace

void write_project(HostContext& host, const std::string& token, const std::string& bytes_base64) {
  host.state.write_lock.with([&](Empty&) { write_under_lock(host, token, bytes_base64); });
}

}  // namespace orlix
