// The steps of write_project, in order, under the write lock.
#include "project/project_write.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <memory>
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

// What is at the target now, once the changed-on-disk check has passed.
struct VerifiedTarget {
  bool exists = false;
  mode_t mode = 0;                        // its permission bits, when it exists
  std::unique_ptr<TemporaryFile> backup;  // its verified content, for a project
};

// Step 4: examines the target without following links and compares its
// content with what the token expects. The content of an existing project is
// copied into a temporary file as it is hashed, so that the backup holds
// exactly the bytes that were verified without keeping them in memory; the
// copy is removed when the check fails. A failure of that copy is step 6's
// failure and is reported only once the content has passed the check.
VerifiedTarget verify_target(const ProjectTarget& target, const std::string& folder, bool is_project) {
  VerifiedTarget found;
  struct stat info;
  if (lstat(target.path.c_str(), &info) != 0) {
    if (errno != ENOENT) throw CommandError(system_message(errno));
    if (target.sha256) throw CommandError(kChangedOnDisk);  // it was there and is gone
    return found;
  }
  if (!S_ISREG(info.st_mode)) throw CommandError(kNoLongerRegularFile);
  found.mode = info.st_mode & 07777;

  std::optional<std::string> backup_failure;
  if (is_project) {
    try {
      found.backup = std::make_unique<TemporaryFile>(folder, FileMode{found.mode, true});
    } catch (const CommandError& error) {
      backup_failure = error.what();
    }
  }
  ContentHasher hasher;
  read_bounded_file_in_pieces(target.path, Links::DoNotFollow, [&](const std::uint8_t* data, std::size_t size) {
    hasher.update(data, size);
    if (!found.backup) return;
    try {
      found.backup->append(data, size);
    } catch (const CommandError& error) {
      backup_failure = error.what();
      found.backup.reset();
    }
  });
  if (!target.sha256 || hasher.finish() != *target.sha256) throw CommandError(kChangedOnDisk);
  if (backup_failure) throw CommandError(*backup_failure);
  found.exists = true;
  return found;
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

  // 4. Nothing is written unless the target is new or unchanged. (An existing
  // target's folder exists; a missing folder reads as a new file here.)
  const std::string folder = std::filesystem::path(target.path).parent_path().string();
  VerifiedTarget current = verify_target(target, folder, is_project);

  // 5. The folder part must exist.
  struct stat folder_info;
  if (folder.empty() || stat(folder.c_str(), &folder_info) != 0 || !S_ISDIR(folder_info.st_mode)) {
    throw CommandError(kMissingDestinationFolder);
  }

  // 6. The verified previous version becomes the backup.
  if (current.backup) current.backup->persist(target.path + ".bak", Replace::Allowed);

  // 7. and 8. The new content replaces the old one in a single move.
  TemporaryFile replacement(folder, current.exists ? FileMode{current.mode, true} : FileMode{0666, false});
  replacement.append(bytes.data(), bytes.size());
  replacement.persist(target.path, current.exists ? Replace::Allowed : Replace::Never);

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
