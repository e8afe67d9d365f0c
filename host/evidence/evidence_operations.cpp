// Evidence operations: identity lookup and signing under KeyAccess,
// verification without any identity or lock.
#include "evidence/evidence_operations.h"

#include "archive/base64.h"
#include "evidence/ed25519_key_codec.h"
#include "evidence/ed25519_signing.h"
#include "evidence/identity_store.h"
#include "evidence/payload_cache.h"

namespace orlix {

Json evidence_identity(HostContext& host, const std::optional<std::string>& wanted) {
  return host.key_access.with([&](Empty&) {
    const StoredKey key = find_identity(identity_locations(host.paths), wanted);
    return Json{{"signerId", key.signer_id}, {"publicSpki", key.public_key}};
  });
}

std::string evidence_sign(HostContext& host, const std::string& signer_id, const std::string& payload) {
  if (payload.size() > kMaxEvidencePayload) throw CommandError(kEvidenceTooLarge);
  return host.key_access.with([&](Empty&) {
    const StoredKey key = find_identity(identity_locations(host.paths), signer_id);
    const DecodedPrivateKey secret = decode_private_key_pem(key.private_key);
    if (!secret.ok) throw CommandError(secret.error);
    const Ed25519Signature signature =
        ed25519_sign(secret.seed, reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size());
    return base64_encode(signature.data(), signature.size());
  });
}

namespace {

Json sign_and_check(HostContext& host, const std::string& signer_id, const std::string& payload) {
  if (payload.size() > kMaxEvidencePayload) throw CommandError(kEvidenceTooLarge);
  return host.key_access.with([&](Empty&) {
    const StoredKey key = find_identity(identity_locations(host.paths), signer_id);
    const DecodedPrivateKey secret = decode_private_key_pem(key.private_key);
    if (!secret.ok) throw CommandError(secret.error);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(payload.data());
    const Ed25519Signature signature = ed25519_sign(secret.seed, bytes, payload.size());
    // The stored public key text, decoded on its own: the key a reader of
    // the seal will use, not the one derived from the private key.
    const std::optional<Ed25519PublicKey> stored = decode_public_key_pem(key.public_key);
    if (!stored || !ed25519_verify(*stored, signature, bytes, payload.size())) {
      throw CommandError(kEvidenceSignatureUnchecked);
    }
    return Json{{"signature", base64_encode(signature.data(), signature.size())},
                {"signerId", key.signer_id},
                {"publicKey", key.public_key},
                {"verified", true}};
  });
}

}  // namespace

Json evidence_sign_checked(HostContext& host, const std::string& signer_id, const std::string& payload) {
  Json answer = sign_and_check(host, signer_id, payload);
  answer["payloadId"] = remember_evidence_payload(host, payload);
  return answer;
}

Json evidence_sign_continued(HostContext& host, const std::string& signer_id, const std::string& base_id,
                             double keep_bytes, const std::string& tail, const std::string& payload_sha256) {
  std::string payload = continue_evidence_payload(host, base_id, keep_bytes, tail, payload_sha256);
  Json answer = sign_and_check(host, signer_id, payload);
  answer["payloadId"] = remember_evidence_payload(host, std::move(payload));
  return answer;
}

bool evidence_verify(const std::string& public_key, const std::string& signature, const std::string& payload) {
  if (payload.size() > kMaxEvidencePayload) return false;
  const std::optional<Ed25519PublicKey> key = decode_public_key_pem(public_key);
  if (!key) return false;
  const Base64Decoded bytes = base64_decode(signature);
  if (!bytes.ok || bytes.bytes.size() != Ed25519Signature{}.size()) return false;
  Ed25519Signature raw;
  std::copy(bytes.bytes.begin(), bytes.bytes.end(), raw.begin());
  return ed25519_verify(*key, raw, reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size());
}

}  // namespace orlix
