// evidence_check_project: the evidence record of a project file the host
// itself handed to the editor (by its token), checked natively from the
// file's own bytes, so the record never has to cross the message channel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/command_table.h"
#include "app/host_context.h"

namespace orlix {

inline constexpr const char* kEvidenceEntryName = "creation-evidence.json";
inline constexpr const char* kProjectChangedOnDisk = "The project file changed on disk since it was opened.";

// {status, problem, signerId, evidenceSha256, eventCount, entrySize,
// entryCrc32, packageBytes}; the last three let the editor confirm that the
// bytes it holds are the ones checked. Throws CommandError: kNoProjectChosen
// for an unknown token, kProjectChangedOnDisk when the file is no longer what
// the token last saw, the archive check's and the entry reader's messages,
// and kRecordNotJson / kRecordNotObject. A verified record's signed payload
// is kept (payload_cache.h) and the answer then also carries its `payloadId`,
// so the first save after opening sends only the record's new part.
Json check_project_evidence(HostContext& host, const std::string& token);

// The same answer for package bytes already read (and passed by the archive
// check): the Verify submissions rows carry it, so the editor need not check
// each record in the page. Throws CommandError with the entry reader's
// messages and kRecordNotJson / kRecordNotObject. `payload`, when given,
// receives the signed payload of a verified record (else it is emptied).
Json package_evidence_check(const std::vector<std::uint8_t>& bytes, std::string* payload = nullptr);

}  // namespace orlix
