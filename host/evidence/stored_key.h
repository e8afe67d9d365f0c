// The record kept in "creation-evidence-identity.json": the key pair as PEM
// texts and the signer id derived from the public-key text.
#pragma once

#include <optional>
#include <string>

namespace orlix {

inline constexpr const char* kIdentityFileName = "creation-evidence-identity.json";

struct StoredKey {
  std::string public_key;   // SubjectPublicKeyInfo PEM
  std::string private_key;  // PKCS#8 PEM
  std::string signer_id;
};

// First 24 characters of the lower-case hexadecimal SHA-256 of the text's bytes.
std::string signer_id_for(const std::string& public_key_pem);

// Compact JSON (no whitespace, no final line feed), members publicKey,
// privateKey, signerId in that order.
std::string serialize_stored_key(const StoredKey& key);

// The record in `text`, or nothing when it is not a JSON object whose
// publicKey, privateKey and signerId are strings.
std::optional<StoredKey> parse_stored_key(const std::string& text);

}  // namespace orlix
