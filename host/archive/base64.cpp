// Base64 through OpenSSL's block coder. OpenSSL accepts more than the standard
// form (surrounding whitespace, "=" anywhere), so the text is vetted first and
// only then handed over.
#include "archive/base64.h"

#include <openssl/evp.h>

#include <climits>

namespace orlix {

namespace {

// Value of each Base64 character, -1 for characters outside the alphabet;
// a table keeps the validation pass over large payloads cheap.
struct SextetTable {
  signed char value[256];
  constexpr SextetTable() : value() {
    for (int i = 0; i < 256; ++i) value[i] = -1;
    for (int i = 0; i < 26; ++i) {
      value['A' + i] = static_cast<signed char>(i);
      value['a' + i] = static_cast<signed char>(26 + i);
    }
    for (int i = 0; i < 10; ++i) value['0' + i] = static_cast<signed char>(52 + i);
    value[static_cast<unsigned char>('+')] = 62;
    value[static_cast<unsigned char>('/')] = 63;
  }
};

constexpr SextetTable kSextets;

int sextet(char c) { return kSextets.value[static_cast<unsigned char>(c)]; }

Base64Decoded failure(std::string message) {
  Base64Decoded out;
  out.error = std::move(message);
  return out;
}

}  // namespace

std::string base64_encode(const std::uint8_t* data, std::size_t size) {
  std::string out;
  if (size == 0) return out;
  out.reserve(4 * ((size + 2) / 3) + 1);
  // EVP_EncodeBlock takes an int length; feed it whole groups of three bytes.
  constexpr std::size_t kChunk = 3 * 1024 * 1024;
  std::string block(4 * (kChunk / 3) + 1, '\0');
  for (std::size_t at = 0; at < size; at += kChunk) {
    const std::size_t take = size - at < kChunk ? size - at : kChunk;
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(block.data()), data + at,
                                        static_cast<int>(take));
    out.append(block.data(), static_cast<std::size_t>(written));
  }
  return out;
}

std::string base64_encode(const std::vector<std::uint8_t>& bytes) {
  return base64_encode(bytes.data(), bytes.size());
}

Base64Decoded base64_decode(std::string_view text) {
  if (text.size() % 4 != 0) {
    return failure("Invalid Base64 text: its length " + std::to_string(text.size()) +
                   " is not a multiple of 4.");
  }
  std::size_t padding = 0;
  if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
  const std::size_t body = text.size() - padding;
  for (std::size_t i = 0; i < body; ++i) {
    if (sextet(text[i]) < 0) {
      return failure("Invalid Base64 text: unexpected character at position " + std::to_string(i) + ".");
    }
  }
  if (padding > 0) {
    // The bits of the last data character that fall past the final byte must be zero.
    const int last = sextet(text[body - 1]);
    const int spare = padding == 1 ? (last & 0x03) : (last & 0x0f);
    if (spare != 0) {
      return failure("Invalid Base64 text: the character at position " + std::to_string(body - 1) +
                     " carries bits past the end of the data.");
    }
  }

  Base64Decoded out;
  out.ok = true;
  out.bytes.resize(text.size() / 4 * 3);
  // Decode in whole groups of four characters, within OpenSSL's int lengths.
  constexpr std::size_t kChunk = 4 * 1024 * 1024;
  std::size_t produced = 0;
  for (std::size_t at = 0; at < text.size(); at += kChunk) {
    const std::size_t take = text.size() - at < kChunk ? text.size() - at : kChunk;
    const int written = EVP_DecodeBlock(out.bytes.data() + produced,
                                        reinterpret_cast<const unsigned char*>(text.data() + at),
                                        static_cast<int>(take));
    if (written < 0) return failure("Invalid Base64 text.");
    produced += static_cast<std::size_t>(written);
  }
  // EVP_DecodeBlock counts padding as zero bytes; drop them.
  out.bytes.resize(produced - padding);
  return out;
}

}  // namespace orlix
