// The steps of pick_save after the dialog: folder, file name, extension
// completion and the expected hash of an existing file.
#include "project/save_target.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "project/bounded_read.h"
#include "project/content_hash.h"
#include "project/file_kinds.h"
#include "project/path_text.h"
#include "project/project_tokens.h"
#include "project/save_name.h"

namespace orlix {

namespace fs = std::filesystem;

std::string format_requires_extension_message(const std::string& kind) {
  return "The selected format requires a file name ending in ." + kind + ".";
}

std::string completed_name_exists_message(const std::string& kind) {
  return "The ." + kind + " file already exists. Enter its full name so you can confirm replacement in the save dialog.";
}

namespace {

// The hash of what the user chose to replace, examined without following
// links; nothing when the file does not exist.
std::optional<ContentHash> existing_content_hash(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return std::nullopt;
    throw CommandError(system_message(errno));
  }
  // Folders and links are refused, and so are pipes and devices, which are
  // no place to save a document either.
  if (!S_ISREG(info.st_mode)) throw CommandError(kChooseRegularFile);
  return content_hash(read_bounded_file(path, Links::DoNotFollow));
}

}  // namespace

Json choose_save_target(HostContext& host, FileDialogs& dialogs, const std::string& window_label,
                        const std::string& kind, const std::string& title) {
  const std::optional<FileFilter> filter = save_kind_filter(kind);
  if (!filter) throw CommandError(kUnknownDocumentFormat);

  const DialogChoice choice = dialogs.save_file(window_label, proposed_save_name(title, kind), {*filter});
  if (!choice) return nullptr;

  const fs::path chosen(*choice);
  if (chosen.parent_path().empty()) throw CommandError(kChooseLocalDirectory);
  const std::string folder = canonical_path(chosen.parent_path().string());
  std::string file_name = chosen.filename().string();
  if (file_name.empty() || file_name == "." || file_name == "..") throw CommandError(kInvalidFileName);

  const std::string extension = extension_of(file_name);
  bool appended = false;
  if (!equals_ignoring_ascii_case(extension, kind)) {
    if (names_another_format(extension)) throw CommandError(format_requires_extension_message(kind));
    file_name += "." + kind;
    appended = true;
  }
  const std::string path = require_utf8_path((fs::path(folder) / file_name).string());

  std::optional<ContentHash> expected;
  if (appended) {
    // The dialog asked about replacing the name the user typed, not this one.
    struct stat info;
    if (lstat(path.c_str(), &info) == 0) throw CommandError(completed_name_exists_message(kind));
    if (errno != ENOENT) throw CommandError(system_message(errno));
  } else {
    expected = existing_content_hash(path);
  }

  const std::string token = issue_token(host.state, path, expected);
  return Json{{"token", token}, {"path", path}, {"format", kind}};
}

}  // namespace orlix
