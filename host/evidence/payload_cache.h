// The last few evidence payloads the host signed or verified, kept so that the
// next save of the same record sends only what changed: the length of the
// previous payload it keeps (in UTF-8 bytes) and the text that follows. The
// new payload is put together here and must have the SHA-256 the editor
// computed for the whole of it before anything is signed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/host_context.h"

namespace orlix {

inline constexpr std::size_t kKeptEvidencePayloads = 3;
inline constexpr std::size_t kKeptEvidencePayloadBytes = 192u * 1024u * 1024u;

inline constexpr const char* kPayloadBaseUnknown = "The evidence payload to continue from is not known to the host.";
inline constexpr const char* kPayloadKeepOutOfRange = "The evidence payload cannot be continued at that length.";
inline constexpr const char* kPayloadHashMismatch = "The continued evidence payload does not match its SHA-256.";

// Lower-case hexadecimal SHA-256 of the payload's bytes: its id.
std::string evidence_payload_id(const std::string& payload);

// Keeps the payload as the newest entry (an entry with the same id moves to
// the end) and drops the oldest past kKeptEvidencePayloads entries or
// kKeptEvidencePayloadBytes bytes in all. Returns its id.
std::string remember_evidence_payload(HostContext& host, std::string payload);

// The first `keep_bytes` bytes of the payload with id `base_id`, then `tail`.
// Throws CommandError: kPayloadBaseUnknown, kPayloadKeepOutOfRange (keep
// beyond the base, negative or not whole), kEvidenceTooLarge (the result
// over the payload bound), kPayloadHashMismatch (its SHA-256 is not
// `expected_sha256`).
std::string continue_evidence_payload(HostContext& host, const std::string& base_id, double keep_bytes,
                                      const std::string& tail, const std::string& expected_sha256);

}  // namespace orlix
