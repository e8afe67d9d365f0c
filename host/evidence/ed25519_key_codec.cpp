// PEM framing and the key structures for Ed25519. OpenSSL writes and reads the
// PEM framing and the SubjectPublicKeyInfo; it only knows version 1 of PKCS#8
// for Ed25519, so the version-2 structure is written and read here.
#include "evidence/ed25519_key_codec.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstring>
#include <memory>
#include <stdexcept>

namespace orlix {

namespace {

// OID 1.3.101.112 (id-Ed25519) as a DER object identifier.
constexpr std::uint8_t kEd25519Oid[] = {0x06, 0x03, 0x2b, 0x65, 0x70};

using BioPtr = std::unique_ptr<BIO, decltype(&BIO_free)>;
using PkeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

std::string bio_text(BIO* bio) {
  char* data = nullptr;
  // `BIO_get_mem_data` points into the BIO's own memory and returns its length, so the text is
  // copied before the BIO is freed.
  const long size = BIO_get_mem_data(bio, &data);
  return std::string(data, static_cast<std::size_t>(size));
}

// Reads one PEM block that must make up the whole text (trailing whitespace
// aside) and carry the given label and no headers.
std::optional<std::vector<std::uint8_t>> read_pem_block(const std::string& text, const char* label) {
  constexpr std::size_t kLongestKeyText = 16 * 1024;  // an Ed25519 key PEM is a few hundred bytes
  // The text must begin exactly with "-----BEGIN ", so leading whitespace is refused.
  if (text.size() > kLongestKeyText || text.rfind("-----BEGIN ", 0) != 0) return std::nullopt;
  BioPtr bio(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())), BIO_free);
  if (!bio) return std::nullopt;
  char* name = nullptr;
  char* header = nullptr;
  unsigned char* data = nullptr;
  long length = 0;
  // `PEM_read_bio` decodes only the first block and allocates the name, header and data buffers,
  // which must be freed with `OPENSSL_free`.
  if (PEM_read_bio(bio.get(), &name, &header, &data, &length) != 1) return std::nullopt;
  // The label must match exactly, and the header must be empty, so blocks carrying headers are
  // refused.
  const bool fits = std::strcmp(name, label) == 0 && header[0] == '\0';
  // The DER is copied and all three buffers are freed before the verdict is acted on, so a
  // mismatch leaks nothing.
  std::vector<std::uint8_t> der(data, data + length);
  OPENSSL_free(name);
  OPENSSL_free(header);
  OPENSSL_free(data);
  if (!fits) return std::nullopt;
  char rest[64];
  int got;
  // Whatever follows the block may be only spaces, tabs and line breaks.
  while ((got = BIO_read(bio.get(), rest, sizeof rest)) > 0) {
    for (int i = 0; i < got; ++i) {
      if (rest[i] != '\n' && rest[i] != '\r' && rest[i] != ' ' && rest[i] != '\t') return std::nullopt;
    }
  }
  return der;
}

// A cursor over DER: reads one tag-length-value at a time, refusing
// non-minimal or overlong lengths.
class DerReader {
 public:
  DerReader(const std::uint8_t* data, std::size_t size) : at_(data), end_(data + size) {}

  bool done() const { return at_ == end_; }
  // Returns -1 at the end of the data, which matches no tag.
  int peek_tag() const { return at_ < end_ ? *at_ : -1; }

  // Reads an element with the given tag; its contents go to `body`.
  bool read(std::uint8_t tag, DerReader& body) {
    // An element needs at least a tag byte and a length byte.
    if (end_ - at_ < 2 || at_[0] != tag) return false;
    const std::uint8_t* p = at_ + 1;
    std::size_t length = *p++;
    if (length & 0x80) {
      const std::size_t count = length & 0x7f;
      // Long-form lengths of one or two bytes are accepted, so an element holds at most 65,535
      // bytes.
      if (count == 0 || count > 2 || static_cast<std::size_t>(end_ - p) < count) return false;
      length = 0;
      for (std::size_t i = 0; i < count; ++i) length = (length << 8) | *p++;
      // The long form must be minimal. For example, 0x81 0x7f is refused because 0x7f fits the
      // short form, and 0x82 0x00 0xff is refused because one byte would do.
      if (length < 0x80 || (count == 2 && length < 0x100)) return false;
    }
    if (static_cast<std::size_t>(end_ - p) < length) return false;
    // `body` becomes a view of the contents only; this cursor then moves past the whole element.
    body = DerReader(p, length);
    at_ = p + length;
    return true;
  }

  bool equals(const std::uint8_t* bytes, std::size_t size) const {
    // The comparison covers everything still unread, not a prefix.
    return static_cast<std::size_t>(end_ - at_) == size && std::memcmp(at_, bytes, size) == 0;
  }
  std::size_t size() const { return static_cast<std::size_t>(end_ - at_); }
  const std::uint8_t* data() const { return at_; }

 private:
  const std::uint8_t* at_;
  const std::uint8_t* end_;
};

DecodedPrivateKey refused(std::string message) {
  DecodedPrivateKey out;
  out.error = std::move(message);
  return out;
}

}  // namespace

std::vector<std::uint8_t> encode_pkcs8_v2_der(const Ed25519Seed& seed, const Ed25519PublicKey& public_key) {
  // The length bytes are fixed: 3 + 7 + 4 + 32 + 3 + 32 = 81, so this holds only for a 32-byte
  // seed and a 32-byte key, and the whole structure is 83 bytes.
  std::vector<std::uint8_t> der = {
      0x30, 0x51,                           // OneAsymmetricKey, 81 bytes
      0x02, 0x01, 0x01,                     // version 1 (v2)
      0x30, 0x05, 0x06, 0x03, 0x2b, 0x65, 0x70,  // algorithm id-Ed25519
      0x04, 0x22, 0x04, 0x20,               // privateKey: OCTET STRING { OCTET STRING (32) }
  };
  der.insert(der.end(), seed.begin(), seed.end());
  // Tag 0x81 is the context-specific [1] field; its length 0x21 = 33 counts the zero unused-bits
  // byte plus the 32 key bytes.
  const std::uint8_t public_head[] = {0x81, 0x21, 0x00};  // [1] publicKey BIT STRING, no unused bits
  der.insert(der.end(), std::begin(public_head), std::end(public_head));
  der.insert(der.end(), public_key.begin(), public_key.end());
  return der;
}

std::string encode_private_key_pem(const Ed25519Seed& seed, const Ed25519PublicKey& public_key) {
  const std::vector<std::uint8_t> der = encode_pkcs8_v2_der(seed, public_key);
  BioPtr bio(BIO_new(BIO_s_mem()), BIO_free);
  // The empty header string writes a plain block with no headers, the kind `read_pem_block`
  // accepts.
  if (!bio || PEM_write_bio(bio.get(), "PRIVATE KEY", "", der.data(), static_cast<long>(der.size())) <= 0) {
    throw std::runtime_error("encode_private_key_pem: PEM writer failed");
  }
  return bio_text(bio.get());
}

std::string encode_public_key_pem(const Ed25519PublicKey& public_key) {
  // OpenSSL builds the SubjectPublicKeyInfo from the raw key and writes it under the "PUBLIC KEY"
  // label.
  PkeyPtr key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, public_key.data(), public_key.size()),
              EVP_PKEY_free);
  BioPtr bio(BIO_new(BIO_s_mem()), BIO_free);
  if (!key || !bio || PEM_write_bio_PUBKEY(bio.get(), key.get()) != 1) {
    throw std::runtime_error("encode_public_key_pem: PEM writer failed");
  }
  return bio_text(bio.get());
}

DecodedPrivateKey decode_pkcs8_der(const std::vector<std::uint8_t>& der) {
  DerReader whole(der.data(), der.size());
  DerReader info(nullptr, 0);
  // The input must be exactly one SEQUENCE with nothing after it.
  if (!whole.read(0x30, info) || !whole.done()) return refused("The private key is not a PKCS#8 structure.");

  DerReader version(nullptr, 0);
  // The version must be a one-byte INTEGER: 0 is version 1 and 1 is version 2.
  if (!info.read(0x02, version) || version.size() != 1 || version.data()[0] > 1) {
    return refused("The private key has an unknown PKCS#8 version.");
  }
  const bool v2 = version.data()[0] == 1;

  DerReader algorithm(nullptr, 0);
  // The algorithm SEQUENCE must hold the OID and nothing else, so any parameters are refused.
  if (!info.read(0x30, algorithm) || !algorithm.equals(kEd25519Oid, sizeof kEd25519Oid)) {
    return refused("The private key is not an Ed25519 key.");
  }

  DerReader wrapped(nullptr, 0);
  DerReader secret(nullptr, 0);
  // The private key is an OCTET STRING wrapping another OCTET STRING of exactly 32 bytes, with
  // nothing else in the wrapper.
  if (!info.read(0x04, wrapped) || !wrapped.read(0x04, secret) || !wrapped.done() || secret.size() != 32) {
    return refused("The private key does not hold a 32-byte Ed25519 seed.");
  }
  DecodedPrivateKey out;
  std::memcpy(out.seed.data(), secret.data(), 32);

  // Attributes are skipped without looking inside, and they must come before any public key.
  if (info.peek_tag() == 0xa0) {  // [0] attributes: carried by some writers, not used here
    DerReader attributes(nullptr, 0);
    if (!info.read(0xa0, attributes)) return refused("The private key has damaged attributes.");
  }
  if (info.peek_tag() == 0x81) {
    DerReader bits(nullptr, 0);
    // An embedded public key is accepted only in version 2, as 33 bytes whose first byte, the
    // unused-bits count, is zero.
    if (!v2 || !info.read(0x81, bits) || bits.size() != 33 || bits.data()[0] != 0) {
      return refused("The private key carries a damaged public key.");
    }
    Ed25519PublicKey embedded;
    std::memcpy(embedded.data(), bits.data() + 1, 32);
    out.public_key = embedded;
  }
  // Any field left over after these, including a second attributes or public-key field, is
  // refused.
  if (!info.done()) return refused("The private key has unexpected trailing fields.");
  out.ok = true;
  return out;
}

DecodedPrivateKey decode_private_key_pem(const std::string& pem) {
  const auto der = read_pem_block(pem, "PRIVATE KEY");
  // Every PEM failure, whether a wrong label, extra text or a bad block, gives this one message.
  if (!der) return refused("The private key is not a \"PRIVATE KEY\" PEM text.");
  return decode_pkcs8_der(*der);
}

std::optional<Ed25519PublicKey> decode_public_key_pem(const std::string& pem) {
  const auto der = read_pem_block(pem, "PUBLIC KEY");
  if (!der) return std::nullopt;
  const unsigned char* cursor = der->data();
  // `d2i_PUBKEY` advances `cursor` past what it parsed.
  PkeyPtr key(d2i_PUBKEY(nullptr, &cursor, static_cast<long>(der->size())), EVP_PKEY_free);
  // The parse must consume the whole DER, and the key must be Ed25519.
  if (!key || cursor != der->data() + der->size() || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) {
    return std::nullopt;
  }
  Ed25519PublicKey raw;
  std::size_t length = raw.size();
  // `length` goes in as the capacity and must come back as exactly 32.
  if (EVP_PKEY_get_raw_public_key(key.get(), raw.data(), &length) != 1 || length != raw.size()) {
    return std::nullopt;
  }
  return raw;
}

}  // namespace orlix
