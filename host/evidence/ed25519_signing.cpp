// Ed25519 through OpenSSL's one-shot digest-sign interface (no separate digest:
// Ed25519 hashes internally, RFC 8032).
#include "evidence/ed25519_signing.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>
#include <stdexcept>

#include "app/command_table.h"

namespace orlix {

namespace {

using PkeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using MdCtxPtr = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

std::string openssl_reason(const char* fallback) {
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return fallback;
  char text[256];
  ERR_error_string_n(code, text, sizeof text);
  return text;
}

PkeyPtr private_key(const Ed25519Seed& seed) {
  PkeyPtr key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, seed.data(), seed.size()), EVP_PKEY_free);
  if (!key) throw std::runtime_error("Ed25519 private key: " + openssl_reason("OpenSSL refused the seed"));
  return key;
}

}  // namespace

Ed25519Seed random_ed25519_seed() {
  Ed25519Seed seed;
  if (RAND_bytes(seed.data(), static_cast<int>(seed.size())) != 1) {
    throw CommandError(openssl_reason("The system's random source failed."));
  }
  return seed;
}

Ed25519PublicKey ed25519_public_key(const Ed25519Seed& seed) {
  PkeyPtr key = private_key(seed);
  Ed25519PublicKey raw;
  std::size_t length = raw.size();
  if (EVP_PKEY_get_raw_public_key(key.get(), raw.data(), &length) != 1 || length != raw.size()) {
    throw std::runtime_error("Ed25519 public key: " + openssl_reason("OpenSSL gave no public key"));
  }
  return raw;
}

Ed25519Signature ed25519_sign(const Ed25519Seed& seed, const std::uint8_t* message, std::size_t size) {
  PkeyPtr key = private_key(seed);
  MdCtxPtr context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  Ed25519Signature signature;
  std::size_t length = signature.size();
  if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
      EVP_DigestSign(context.get(), signature.data(), &length, message, size) != 1 || length != signature.size()) {
    throw std::runtime_error("Ed25519 signing: " + openssl_reason("OpenSSL could not sign"));
  }
  return signature;
}

bool ed25519_verify(const Ed25519PublicKey& public_key, const Ed25519Signature& signature,
                    const std::uint8_t* message, std::size_t size) {
  PkeyPtr key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, public_key.data(), public_key.size()),
              EVP_PKEY_free);
  MdCtxPtr context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  const bool valid = key && context &&
                     EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
                     EVP_DigestVerify(context.get(), signature.data(), signature.size(), message, size) == 1;
  ERR_clear_error();
  return valid;
}

}  // namespace orlix
