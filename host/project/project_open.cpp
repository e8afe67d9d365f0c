// The steps of opening a project file.
#include "project/project_open.h"

#include "archive/base64.h"
#include "archive/project_archive_check.h"
#include "project/bounded_read.h"
#include "project/content_hash.h"
#include "project/file_kinds.h"
#include "project/path_text.h"
#include "project/project_tokens.h"

namespace orlix {

Json open_project_file(HostContext& host, const std::string& path) {
  // The extension is checked on the canonical path, so a link named "x.owrite" is judged by its
  // target's name, and the path must be UTF-8 to be reported back.
  const std::string canonical = require_utf8_path(canonical_path(path));
  if (!equals_ignoring_ascii_case(extension_of(canonical), kProjectExtension)) throw CommandError(kNotAProject);

  const std::vector<std::uint8_t> bytes = read_bounded_file(canonical, Links::Follow);
  if (auto complaint = check_project_archive(bytes.data(), bytes.size())) throw CommandError(*complaint);

  // The hash of the bytes just read becomes the token's expectation, which write_project compares
  // before replacing the file.
  const std::string token = issue_token(host.state, canonical, content_hash(bytes));
  Json result = Json::object();
  result["packageBase64"] = base64_encode(bytes);  // moved in: the text can be 85 MB
  result["token"] = token;
  result["path"] = canonical;
  return result;
}

}  // namespace orlix
