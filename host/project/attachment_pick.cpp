// The steps of pick_attachment.
#include "project/attachment_pick.h"

#include <algorithm>
#include <filesystem>

#include "archive/base64.h"
#include "project/bounded_read.h"
#include "project/file_kinds.h"
#include "project/path_text.h"

namespace orlix {

// An unknown kind fails before any dialog opens, and a cancelled dialog returns null.
Json pick_attachment(FileDialogs& dialogs, const std::string& window_label, const std::string& kind) {
  const std::optional<FileFilter> filter = attachment_kind_filter(kind);
  if (!filter) throw CommandError(kUnknownAttachmentType);

  const DialogChoice choice = dialogs.open_attachment(window_label, *filter);
  if (!choice) return nullptr;

  // The chosen file is checked again against the filter's extension list after lowercasing. A file
  // without an extension is refused.
  const std::string extension = ascii_lower(extension_of(*choice));
  const auto& accepted = filter->extensions;
  if (extension.empty() || std::find(accepted.begin(), accepted.end(), extension) == accepted.end()) {
    throw CommandError(kUnsupportedFileType);
  }

  // Symbolic links are followed, and the default 64 MiB bound and its message apply.
  const std::vector<std::uint8_t> bytes = read_bounded_file(*choice, Links::Follow);
  const std::string name = std::filesystem::path(*choice).filename().string();

  Json result = Json::object();
  result["bytesBase64"] = base64_encode(bytes);
  // An empty or non-UTF-8 file name falls back to kUnnamedAttachment, so the JSON holds valid
  // text.
  result["name"] = !name.empty() && is_valid_utf8(name) ? name : kUnnamedAttachment;
  result["extension"] = extension;
  result["size"] = bytes.size();
  return result;
}

}  // namespace orlix
