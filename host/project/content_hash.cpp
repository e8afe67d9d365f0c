// SHA-256 through OpenSSL's one-shot digest.
#include "project/content_hash.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace orlix {

ContentHash content_hash(const std::uint8_t* data, std::size_t size) {
  ContentHash digest{};
  unsigned int length = 0;
  if (EVP_Digest(data, size, digest.data(), &length, EVP_sha256(), nullptr) != 1 || length != digest.size()) {
    throw std::runtime_error("SHA-256 is not available from OpenSSL");
  }
  return digest;
}

ContentHash content_hash(const std::vector<std::uint8_t>& bytes) { return content_hash(bytes.data(), bytes.size()); }

}  // namespace orlix
