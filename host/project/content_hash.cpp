// SHA-256 through OpenSSL's digest interface.
#include "project/content_hash.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace orlix {

namespace {

// Every OpenSSL failure in this file becomes a std::runtime_error, not a CommandError.
[[noreturn]] void digest_failed() { throw std::runtime_error("SHA-256 is not available from OpenSSL"); }

}  // namespace

ContentHash content_hash(const std::uint8_t* data, std::size_t size) {
  ContentHash digest{};
  unsigned int length = 0;
  // This is a one-shot digest; a reported length other than 32 is also treated as a failure.
  if (EVP_Digest(data, size, digest.data(), &length, EVP_sha256(), nullptr) != 1 || length != digest.size()) {
    digest_failed();
  }
  return digest;
}

ContentHash content_hash(const std::vector<std::uint8_t>& bytes) { return content_hash(bytes.data(), bytes.size()); }

struct ContentHasher::State {
  EVP_MD_CTX* context = nullptr;
  // EVP_MD_CTX_free accepts null, so State can be destroyed after a failed EVP_MD_CTX_new.
  ~State() { EVP_MD_CTX_free(context); }
};

// If allocation or initialisation fails, the constructor throws and state_ frees any context
// already made.
ContentHasher::ContentHasher() : state_(std::make_unique<State>()) {
  state_->context = EVP_MD_CTX_new();
  if (state_->context == nullptr || EVP_DigestInit_ex(state_->context, EVP_sha256(), nullptr) != 1) digest_failed();
}

// The destructor is defaulted here, where State is complete, so the unique_ptr can delete it.
ContentHasher::~ContentHasher() = default;

void ContentHasher::update(const std::uint8_t* data, std::size_t size) {
  if (EVP_DigestUpdate(state_->context, data, size) != 1) digest_failed();
}

// Call finish once after all updates; the context is not re-initialised, so the hasher is not
// meant for reuse.
ContentHash ContentHasher::finish() {
  ContentHash digest{};
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(state_->context, digest.data(), &length) != 1 || length != digest.size()) digest_failed();
  return digest;
}

}  // namespace orlix
