// Key texts: the version-2 PKCS#8 layout we write, what the decoders accept
// and what they refuse.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

#include "archive/base64.h"
#include "evidence/ed25519_key_codec.h"
#include "evidence/ed25519_signing.h"

namespace orlix {
namespace {

Ed25519Seed counting_seed() {
  Ed25519Seed seed;
  for (std::size_t i = 0; i < seed.size(); ++i) seed[i] = static_cast<std::uint8_t>(i * 7 + 1);
  return seed;
}

// The lines of a PEM text, without their line feeds.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  EXPECT_EQ(start, text.size()) << "text does not end with a line feed";
  return lines;
}

std::string pem_of(const char* label, const std::vector<std::uint8_t>& der) {
  return std::string("-----BEGIN ") + label + "-----\n" + base64_encode(der) + "\n-----END " + label + "-----\n";
}

TEST(Ed25519KeyCodec, PrivateKeyIsAnEightyThreeByteVersionTwoStructureThatParsesBack) {
  const Ed25519Seed seed = counting_seed();
  const Ed25519PublicKey public_key = ed25519_public_key(seed);
  const std::vector<std::uint8_t> der = encode_pkcs8_v2_der(seed, public_key);

  ASSERT_EQ(der.size(), 83u);
  const std::vector<std::uint8_t> head(der.begin(), der.begin() + 16);
  EXPECT_EQ(head, (std::vector<std::uint8_t>{0x30, 0x51, 0x02, 0x01, 0x01, 0x30, 0x05, 0x06, 0x03, 0x2b, 0x65, 0x70,
                                             0x04, 0x22, 0x04, 0x20}));
  EXPECT_TRUE(std::equal(seed.begin(), seed.end(), der.begin() + 16));
  EXPECT_EQ((std::vector<std::uint8_t>(der.begin() + 48, der.begin() + 51)), (std::vector<std::uint8_t>{0x81, 0x21, 0x00}));
  EXPECT_TRUE(std::equal(public_key.begin(), public_key.end(), der.begin() + 51));

  const DecodedPrivateKey back = decode_pkcs8_der(der);
  ASSERT_TRUE(back.ok) << back.error;
  EXPECT_EQ(back.seed, seed);
  ASSERT_TRUE(back.public_key.has_value());
  EXPECT_EQ(*back.public_key, public_key);
}

TEST(Ed25519KeyCodec, PemTextsUseLineFeedsAndSixtyFourCharacterLines) {
  const Ed25519Seed seed = counting_seed();
  const Ed25519PublicKey public_key = ed25519_public_key(seed);

  const std::string private_pem = encode_private_key_pem(seed, public_key);
  EXPECT_EQ(private_pem.find('\r'), std::string::npos);
  const auto private_lines = lines_of(private_pem);
  ASSERT_EQ(private_lines.size(), 4u);
  EXPECT_EQ(private_lines[0], "-----BEGIN PRIVATE KEY-----");
  EXPECT_EQ(private_lines[1].size(), 64u);
  EXPECT_EQ(private_lines[2].size(), 48u);
  EXPECT_EQ(private_lines[3], "-----END PRIVATE KEY-----");
  const DecodedPrivateKey back = decode_private_key_pem(private_pem);
  ASSERT_TRUE(back.ok) << back.error;
  EXPECT_EQ(back.seed, seed);

  const std::string public_pem = encode_public_key_pem(public_key);
  const auto public_lines = lines_of(public_pem);
  ASSERT_EQ(public_lines.size(), 3u);
  EXPECT_EQ(public_lines[0], "-----BEGIN PUBLIC KEY-----");
  EXPECT_EQ(public_lines[1].size(), 60u);  // 44 bytes of DER
  EXPECT_EQ(public_lines[2], "-----END PUBLIC KEY-----");
  EXPECT_EQ(decode_public_key_pem(public_pem), public_key);
}

TEST(Ed25519KeyCodec, VersionOneKeysWrittenByOpenSslAreAccepted) {
  const Ed25519Seed seed = counting_seed();
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
      EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, seed.data(), seed.size()), EVP_PKEY_free);
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
  ASSERT_EQ(PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr), 1);
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio.get(), &data);

  const DecodedPrivateKey decoded = decode_private_key_pem(std::string(data, size));
  ASSERT_TRUE(decoded.ok) << decoded.error;
  EXPECT_EQ(decoded.seed, seed);
  EXPECT_FALSE(decoded.public_key.has_value());
}

TEST(Ed25519KeyCodec, MalformedPrivateKeysAreRefused) {
  const Ed25519Seed seed = counting_seed();
  const std::vector<std::uint8_t> good = encode_pkcs8_v2_der(seed, ed25519_public_key(seed));
  const auto edited = [&](auto change) {
    std::vector<std::uint8_t> der = good;
    change(der);
    return der;
  };
  struct Case {
    const char* name;
    std::vector<std::uint8_t> der;
  };
  const Case cases[] = {
      {"version 2", edited([](auto& d) { d[4] = 0x02; })},
      {"X25519 algorithm", edited([](auto& d) { d[11] = 0x6e; })},
      {"version 1 carrying a public key", edited([](auto& d) { d[4] = 0x00; })},
      {"public key with unused bits", edited([](auto& d) { d[50] = 0x01; })},
      {"31-byte seed", edited([](auto& d) { d[13] = 0x21; d[15] = 0x1f; d.erase(d.begin() + 16); d[1] = 0x50; })},
      {"truncated", edited([](auto& d) { d.resize(82); })},
      {"trailing byte", edited([](auto& d) { d.push_back(0); })},
      {"long-form length for a short body", edited([](auto& d) { d[1] = 0x81; d.insert(d.begin() + 2, 0x51); })},
      {"unknown trailing field", edited([](auto& d) { d[48] = 0x82; })},
      {"empty", {}},
  };
  for (const Case& c : cases) {
    const DecodedPrivateKey decoded = decode_pkcs8_der(c.der);
    EXPECT_FALSE(decoded.ok) << c.name;
    EXPECT_FALSE(decoded.error.empty()) << c.name;
  }
}

TEST(Ed25519KeyCodec, PemFramingMustMatchTheKeyKind) {
  const Ed25519Seed seed = counting_seed();
  const Ed25519PublicKey public_key = ed25519_public_key(seed);
  const std::string private_pem = encode_private_key_pem(seed, public_key);
  const std::string public_pem = encode_public_key_pem(public_key);

  // Private key decoding.
  EXPECT_FALSE(decode_private_key_pem(public_pem).ok);
  EXPECT_FALSE(decode_private_key_pem("junk\n" + private_pem).ok);
  EXPECT_FALSE(decode_private_key_pem(private_pem + "junk").ok);
  EXPECT_FALSE(decode_private_key_pem("").ok);
  EXPECT_TRUE(decode_private_key_pem(private_pem + "\n").ok);

  // Public key decoding.
  EXPECT_FALSE(decode_public_key_pem(private_pem).has_value());
  EXPECT_FALSE(decode_public_key_pem("x" + public_pem).has_value());
  EXPECT_FALSE(decode_public_key_pem(public_pem.substr(0, public_pem.size() - 10)).has_value());
  // A well-formed X25519 SubjectPublicKeyInfo is not an Ed25519 key.
  const auto spki = [&](std::uint8_t last_oid_byte) {
    std::vector<std::uint8_t> der;
    der.reserve(44);
    for (std::uint8_t b : {0x30, 0x2a, 0x30, 0x05, 0x06, 0x03, 0x2b, 0x65}) der.push_back(b);
    for (std::uint8_t b : {last_oid_byte, std::uint8_t{0x03}, std::uint8_t{0x21}, std::uint8_t{0x00}}) der.push_back(b);
    for (std::uint8_t b : public_key) der.push_back(b);
    return pem_of("PUBLIC KEY", der);
  };
  EXPECT_FALSE(decode_public_key_pem(spki(0x6e)).has_value());  // X25519
  EXPECT_EQ(decode_public_key_pem(spki(0x70)), public_key);      // the same bytes as Ed25519
}

TEST(Ed25519Signing, SignaturesMatchTheFirstRfc8032TestVector) {
  // RFC 8032, section 7.1, TEST 1 (empty message).
  const std::vector<std::uint8_t> secret = base64_decode("nWGxne/9WmC6hEr0kuwsxERJxWl7MmkZcDusAxyuf2A=").bytes;
  ASSERT_EQ(secret.size(), 32u);
  Ed25519Seed seed;
  std::copy(secret.begin(), secret.end(), seed.begin());
  const Ed25519PublicKey public_key = ed25519_public_key(seed);
  EXPECT_EQ(base64_encode(public_key.data(), public_key.size()), "11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=");
  const Ed25519Signature signature = ed25519_sign(seed, nullptr, 0);
  EXPECT_EQ(base64_encode(signature.data(), signature.size()),
            "5VZDAMNgrHKQhuLMgG6CioSHfx645dl02HPgZSJJAVVfuIIVkKM7rMYeOXAc+bRr0lv18FlbviRlUUFDjnoQCw==");
  EXPECT_TRUE(ed25519_verify(public_key, signature, nullptr, 0));
  const std::uint8_t one = 0;
  EXPECT_FALSE(ed25519_verify(public_key, signature, &one, 1));
}

}  // namespace
}  // namespace orlix
