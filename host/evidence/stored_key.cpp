// Reading and writing the identity record, and the signer id.
#include "evidence/stored_key.h"

#include <openssl/evp.h>

#include <nlohmann/json.hpp>

namespace orlix {

std::string signer_id_for(const std::string& public_key_pem) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // The digest covers the PEM text bytes exactly as given, so any change in line breaks or spacing
  // gives a different id.
  if (EVP_Digest(public_key_pem.data(), public_key_pem.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("signer_id_for: SHA-256 failed");
  }
  static const char kHex[] = "0123456789abcdef";
  std::string id;
  // Only the first 12 of the 32 digest bytes are used, two hex digits each, giving 24 characters.
  for (unsigned int i = 0; i < 12; ++i) {
    id += kHex[digest[i] >> 4];
    id += kHex[digest[i] & 0x0f];
  }
  return id;
}

std::string serialize_stored_key(const StoredKey& key) {
  nlohmann::ordered_json record;
  record["publicKey"] = key.public_key;
  record["privateKey"] = key.private_key;
  record["signerId"] = key.signer_id;
  // ordered_json keeps insertion order, and dump() without an indent writes no whitespace.
  return record.dump();
}

std::optional<StoredKey> parse_stored_key(const std::string& text) {
  // A parse error gives a discarded value, which is not an object, so it also yields nothing.
  const nlohmann::json record = nlohmann::json::parse(text, nullptr, false);
  if (!record.is_object()) return std::nullopt;
  const auto text_member = [&](const char* name) -> const std::string* {
    const auto found = record.find(name);
    // The pointers point into record; StoredKey copies the strings before record goes out of
    // scope.
    return found != record.end() && found->is_string() ? found->get_ptr<const std::string*>() : nullptr;
  };
  const std::string* public_key = text_member("publicKey");
  const std::string* private_key = text_member("privateKey");
  const std::string* signer_id = text_member("signerId");
  if (!public_key || !private_key || !signer_id) return std::nullopt;
  return StoredKey{*public_key, *private_key, *signer_id};
}

}  // namespace orlix
