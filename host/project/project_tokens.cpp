// Token creation from OpenSSL's random generator and token-table access.
#include "project/project_tokens.h"

#include <openssl/rand.h>

#include <array>
#include <stdexcept>

namespace orlix {

std::string random_uuid_v4() {
  std::array<unsigned char, 16> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    throw std::runtime_error("the random generator failed");
  }
  // Forces the high nibble of byte 6 to 4 and the top two bits of byte 8 to 10, leaving 122 random
  // bits.
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);  // version 4
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Hyphens before bytes 4, 6, 8 and 10 give groups of 8, 4, 4, 4 and 12 hex digits: 32 digits
    // plus 4 hyphens, 36 characters.
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += kHex[bytes[i] >> 4];
    text += kHex[bytes[i] & 0x0f];
  }
  return text;
}

std::string issue_token(EditorState& state, const std::string& path, const std::optional<ContentHash>& expected) {
  return state.tokens.with([&](std::map<std::string, ProjectTarget>& tokens) {
    // Retries only when the new UUID is already in the table, so a live token is never
    // overwritten.
    for (;;) {
      std::string token = random_uuid_v4();
      if (tokens.emplace(token, ProjectTarget{path, expected}).second) return token;
    }
  });
}

ProjectTarget find_token(EditorState& state, const std::string& token) {
  return state.tokens.with([&](std::map<std::string, ProjectTarget>& tokens) {
    auto found = tokens.find(token);
    if (found == tokens.end()) throw CommandError(kNoProjectChosen);
    // Returns a copy, so the caller can use it after the table's lock is released.
    return found->second;
  });
}

}  // namespace orlix
