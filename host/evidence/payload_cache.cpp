// Recently signed or verified evidence payloads; see payload_cache.h.
#include "evidence/payload_cache.h"

#include <cmath>

#include "evidence/evidence_operations.h"
#include "project/content_hash.h"

namespace orlix {

std::string evidence_payload_id(const std::string& payload) {
  static const char* const kDigits = "0123456789abcdef";
  const ContentHash digest = content_hash(reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size());
  std::string out;
  out.reserve(digest.size() * 2);
  for (const std::uint8_t byte : digest) {
    out += kDigits[byte >> 4];
    out += kDigits[byte & 15];
  }
  return out;
}

std::string remember_evidence_payload(HostContext& host, std::string payload) {
  std::string id = evidence_payload_id(payload);
  host.evidence_payloads.with([&](std::vector<std::pair<std::string, std::string>>& kept) {
    for (auto it = kept.begin(); it != kept.end(); ++it) {
      if (it->first == id) {
        kept.erase(it);
        break;
      }
    }
    kept.emplace_back(id, std::move(payload));
    std::size_t total = 0;
    for (const auto& entry : kept) total += entry.second.size();
    while (kept.size() > 1 && (kept.size() > kKeptEvidencePayloads || total > kKeptEvidencePayloadBytes)) {
      total -= kept.front().second.size();
      kept.erase(kept.begin());
    }
  });
  return id;
}

std::string continue_evidence_payload(HostContext& host, const std::string& base_id, double keep_bytes,
                                      const std::string& tail, const std::string& expected_sha256) {
  if (!std::isfinite(keep_bytes) || keep_bytes < 0 || std::floor(keep_bytes) != keep_bytes) {
    throw CommandError(kPayloadKeepOutOfRange);
  }
  std::string payload = host.evidence_payloads.with([&](std::vector<std::pair<std::string, std::string>>& kept) {
    for (const auto& entry : kept) {
      if (entry.first != base_id) continue;
      if (keep_bytes > static_cast<double>(entry.second.size())) throw CommandError(kPayloadKeepOutOfRange);
      const auto keep = static_cast<std::size_t>(keep_bytes);
      if (keep > kMaxEvidencePayload || tail.size() > kMaxEvidencePayload - keep) throw CommandError(kEvidenceTooLarge);
      std::string joined;
      joined.reserve(keep + tail.size());
      joined.append(entry.second, 0, keep);
      joined += tail;
      return joined;
    }
    throw CommandError(kPayloadBaseUnknown);
  });
  if (evidence_payload_id(payload) != expected_sha256) throw CommandError(kPayloadHashMismatch);
  return payload;
}

}  // namespace orlix
