// Ed25519 keys as text: the public key as a SubjectPublicKeyInfo PEM and the
// private key as a PKCS#8 PEM of version 2 (seed plus public key, 83 bytes of
// DER). Decoding also takes version 1 (seed only).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orlix {

using Ed25519Seed = std::array<std::uint8_t, 32>;
using Ed25519PublicKey = std::array<std::uint8_t, 32>;

// DER of a version-2 PKCS#8 structure holding seed and public key.
std::vector<std::uint8_t> encode_pkcs8_v2_der(const Ed25519Seed& seed, const Ed25519PublicKey& public_key);
// "-----BEGIN PRIVATE KEY-----" PEM of the DER above, lines ended by "\n".
std::string encode_private_key_pem(const Ed25519Seed& seed, const Ed25519PublicKey& public_key);
// "-----BEGIN PUBLIC KEY-----" PEM of the 44-byte SubjectPublicKeyInfo, lines ended by "\n".
std::string encode_public_key_pem(const Ed25519PublicKey& public_key);

// A decoded private key: the seed, and the public key when the structure carries one.
struct DecodedPrivateKey {
  bool ok = false;
  Ed25519Seed seed{};
  std::optional<Ed25519PublicKey> public_key;
  std::string error;  // why the text is not an Ed25519 PKCS#8 key
};

DecodedPrivateKey decode_pkcs8_der(const std::vector<std::uint8_t>& der);
DecodedPrivateKey decode_private_key_pem(const std::string& pem);

// The raw public key of an Ed25519 SubjectPublicKeyInfo PEM, or nothing.
std::optional<Ed25519PublicKey> decode_public_key_pem(const std::string& pem);

}  // namespace orlix
