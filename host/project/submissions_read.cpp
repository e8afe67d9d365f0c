// The steps of reading submissions; every failure stays on its own row.
#include "project/submissions_read.h"

#include <exception>

#include "archive/base64.h"
#include "archive/project_archive_check.h"
#include "evidence/project_evidence.h"
#include "project/bounded_read.h"
#include "project/file_kinds.h"
#include "project/path_text.h"
#include "project/project_open.h"

namespace orlix {

namespace {

std::string last_segment(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

Json read_submissions(const std::vector<std::string>& paths) {
  if (paths.size() > kMaxSubmissions) throw CommandError(kTooManySubmissions);
  Json rows = Json::array();
  std::uint64_t total = 0;
  for (const std::string& chosen : paths) {
    Json row = Json::object();
    row["path"] = chosen;
    row["name"] = last_segment(chosen);
    try {
      const std::string canonical = require_utf8_path(canonical_path(chosen));
      row["path"] = canonical;
      row["name"] = last_segment(canonical);
      if (!equals_ignoring_ascii_case(extension_of(canonical), kProjectExtension)) throw CommandError(kNotAProject);
      const std::vector<std::uint8_t> bytes = read_bounded_file(canonical, Links::Follow);
      total += bytes.size();
      if (total > kMaxSubmissionBytes) throw CommandError(kSubmissionsTooLarge);
      if (auto complaint = check_project_archive(bytes.data(), bytes.size())) throw CommandError(*complaint);
      row["packageBase64"] = base64_encode(bytes);
      // The record checked natively from the same bytes; a record the host
      // cannot read gets no answer, and the editor's own check names why.
      try {
        row["evidenceCheck"] = package_evidence_check(bytes);
      } catch (const CommandError&) {
      }
    } catch (const std::exception& failure) {
      row["error"] = failure.what();
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace orlix
