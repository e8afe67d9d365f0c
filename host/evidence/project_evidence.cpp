// The evidence record of a project file named by its token; see project_evidence.h.
#include "evidence/project_evidence.h"

#include "archive/package_entry.h"
#include "archive/project_archive_check.h"
#include "evidence/payload_cache.h"
#include "evidence/record_check.h"
#include "project/bounded_read.h"
#include "project/content_hash.h"
#include "project/project_tokens.h"

namespace orlix {

Json package_evidence_check(const std::vector<std::uint8_t>& bytes, std::string* payload) {
  const PackageEntry entry = read_package_entry(bytes.data(), bytes.size(), kEvidenceEntryName);
  RecordCheck check = check_evidence_record(
      std::string_view(reinterpret_cast<const char*>(entry.bytes.data()), entry.bytes.size()));
  if (payload) *payload = std::move(check.payload);
  return Json{{"status", check.status},
              {"problem", check.problem},
              {"signerId", check.signer_id},
              {"evidenceSha256", check.entry_sha256},
              {"eventCount", check.event_count},
              {"entrySize", entry.bytes.size()},
              {"entryCrc32", entry.crc32},
              {"packageBytes", bytes.size()}};
}

Json check_project_evidence(HostContext& host, const std::string& token) {
  // Only a location the host handed out is read: the editor names it by the
  // token, never by a path.
  const ProjectTarget target = find_token(host.state, token);
  const std::vector<std::uint8_t> bytes = read_bounded_file(target.path, Links::Follow);
  if (!target.sha256 || content_hash(bytes) != *target.sha256) throw CommandError(kProjectChangedOnDisk);
  if (const auto refused = check_project_archive(bytes.data(), bytes.size())) throw CommandError(*refused);
  std::string payload;
  Json answer = package_evidence_check(bytes, &payload);
  if (!payload.empty()) answer["payloadId"] = remember_evidence_payload(host, std::move(payload));
  return answer;
}

}  // namespace orlix
