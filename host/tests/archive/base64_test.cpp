// Strict standard Base64: the RFC 4648 vectors, refusals, and long texts that
// cross the coder's internal chunks.
#include <gtest/gtest.h>

#include <random>

#include "archive/base64.h"

namespace orlix {
namespace {

// Each char becomes one byte, so "\xfb\xff" yields the two bytes 0xfb and 0xff.
std::vector<std::uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

TEST(Base64, Rfc4648Vectors) {
  const std::pair<std::string, std::string> vectors[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xfb\xff", "+/8="},
  };
  // Each vector is checked in both directions: encoding must give the exact text, and decoding
  // must give back the bytes.
  for (const auto& [plain, encoded] : vectors) {
    EXPECT_EQ(base64_encode(bytes_of(plain)), encoded) << plain;
    const Base64Decoded decoded = base64_decode(encoded);
    ASSERT_TRUE(decoded.ok) << encoded << ": " << decoded.error;
    EXPECT_EQ(decoded.bytes, bytes_of(plain)) << encoded;
  }
}

TEST(Base64, NonStandardTextIsRefused) {
  // "Zh==" differs from the canonical "Zg==" only in bits past the single decoded byte, so nonzero
  // leftover bits must be refused, just like missing or extra padding, padding in the middle,
  // whitespace and the URL-safe alphabet.
  for (const char* text : {"Zg", "Zg=", "Zm9", "Z===", "====", "Zh==", "Zm9=", "Zm=v", "Zg==Zg==", " Zm9v", "Zm9v\n",
                           "Zm9v====", "-_8="}) {
    const Base64Decoded decoded = base64_decode(text);
    EXPECT_FALSE(decoded.ok) << text;
    EXPECT_FALSE(decoded.error.empty()) << text;
  }
  // The explicit length keeps the NUL and the three characters after it, which a plain C string
  // would cut off.
  const Base64Decoded with_nul = base64_decode(std::string("Zm9v\0AAA", 8));
  EXPECT_FALSE(with_nul.ok);
}

TEST(Base64, LongTextsRoundTrip) {
  // A fixed seed makes the random content the same on every run.
  std::mt19937 random(7);
  // 3 MiB divides by three with no remainder; 5 MiB + 2 leaves one byte over, which needs two
  // padding characters.
  for (std::size_t size : {std::size_t{3 * 1024 * 1024}, std::size_t{5 * 1024 * 1024 + 2}}) {
    std::vector<std::uint8_t> bytes(size);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    const std::string encoded = base64_encode(bytes);
    // Each started group of three bytes gives four characters; for example, 4 bytes give (4+2)/3 =
    // 2 groups, which is 8 characters.
    EXPECT_EQ(encoded.size(), 4 * ((size + 2) / 3));
    const Base64Decoded decoded = base64_decode(encoded);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_EQ(decoded.bytes, bytes);
  }
}

}  // namespace
}  // namespace orlix
