// The three evidence operations behind the host commands: the identity the
// editor sees, signing with it and verifying any signature.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "app/command_table.h"
#include "app/host_context.h"
#include "archive/project_archive_check.h"

namespace orlix {

// Payloads larger than this are refused by signing and never verify. The
// payload is the compact text of the evidence record, which is stored in the
// project file: it can never grow past the file's own 64 MiB bound, so a
// record that still fits in a project can always be sealed again.
inline constexpr std::size_t kMaxEvidencePayload = static_cast<std::size_t>(kMaxProjectFileBytes);
inline constexpr const char* kEvidenceTooLarge = "The evidence record is too large.";
inline constexpr const char* kEvidenceSignatureUnchecked =
    "The new evidence signature does not verify under the signing identity's public key.";

// {signerId, publicSpki} of the identity with that signer id, or with none the
// first identity found, created when there is none. Holds KeyAccess throughout.
Json evidence_identity(HostContext& host, const std::optional<std::string>& wanted);

// Base64 of the Ed25519 signature over the payload's bytes, made with the
// identity `signer_id`. Throws CommandError.
std::string evidence_sign(HostContext& host, const std::string& signer_id, const std::string& payload);

// Signs like evidence_sign, then checks the new signature over the same
// payload bytes under the identity's stored public key, all under one
// KeyAccess: {signature, signerId, publicKey (the PEM text as stored, which
// is what the editor puts in the seal), verified: true}. A seal whose
// signature and key are these is known to verify over this payload without
// sending the payload again. Throws CommandError (evidence_sign's messages,
// kEvidenceSignatureUnchecked when the check fails). The answer also carries
// `payloadId`, the payload's SHA-256 hex: the host keeps the payload under it
// (payload_cache.h) so that the next seal of the record can continue it.
Json evidence_sign_checked(HostContext& host, const std::string& signer_id, const std::string& payload);

// evidence_sign_checked over the payload put together from a kept one:
// its first `keep_bytes` bytes, then `tail`, which must have the SHA-256
// `payload_sha256`. Throws payload_cache.h's messages first, then
// evidence_sign_checked's.
Json evidence_sign_continued(HostContext& host, const std::string& signer_id, const std::string& base_id,
                             double keep_bytes, const std::string& tail, const std::string& payload_sha256);

// Whether `signature` (Base64) is a valid signature of `payload` under the
// SubjectPublicKeyInfo PEM `public_key`. Never fails.
bool evidence_verify(const std::string& public_key, const std::string& signature, const std::string& payload);

}  // namespace orlix
