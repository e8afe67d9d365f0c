// Canonical paths through realpath(3) and a strict UTF-8 check.
#include "project/path_text.h"

#include <stdlib.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>

#include "app/command_table.h"

namespace orlix {

bool is_valid_utf8(std::string_view text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  std::size_t at = 0;
  while (at < size) {
    const unsigned char first = bytes[at];
    if (first < 0x80) {
      ++at;
      continue;
    }
    // Length of the sequence and the allowed range of its second byte, which
    // excludes overlong forms, surrogates and values past U+10FFFF.
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xbf;
    // C0 and C1 would only start overlong two-byte forms, and F5 to FF would exceed U+10FFFF;
    // these fall to the rejection below, as do stray continuation bytes 80 to BF.
    if (first >= 0xc2 && first <= 0xdf) {
      length = 2;
    } else if (first >= 0xe0 && first <= 0xef) {
      length = 3;
      // E0 followed by 80 to 9F would be an overlong three-byte form; ED followed by A0 to BF
      // would encode the surrogates U+D800 to U+DFFF.
      if (first == 0xe0) low = 0xa0;
      if (first == 0xed) high = 0x9f;
    } else if (first >= 0xf0 && first <= 0xf4) {
      length = 4;
      // F0 followed by 80 to 8F would be overlong, and F4 followed by 90 or more would pass
      // U+10FFFF.
      if (first == 0xf0) low = 0x90;
      if (first == 0xf4) high = 0x8f;
    } else {
      return false;
    }
    // A sequence cut off by the end of the text is invalid, for example a lone E2 as the last
    // byte.
    if (size - at < length) return false;
    if (bytes[at + 1] < low || bytes[at + 1] > high) return false;
    // Bytes after the second need only the 10xxxxxx continuation pattern.
    for (std::size_t k = 2; k < length; ++k) {
      if ((bytes[at + k] & 0xc0) != 0x80) return false;
    }
    at += length;
  }
  return true;
}

const std::string& require_utf8_path(const std::string& path) {
  if (!is_valid_utf8(path)) throw CommandError(kInvalidUtf8Path);
  return path;
}

std::string extension_of(const std::string& path) {
  const std::string dotted = std::filesystem::path(path).extension().string();
  // The filesystem extension includes its dot: "essay.owrite" gives ".owrite", returned as
  // "owrite".
  return dotted.empty() ? dotted : dotted.substr(1);
}

std::string ascii_lower(std::string text) {
  for (char& c : text) {
    // Bytes at 0x80 and above are left as they are, so UTF-8 sequences pass through unchanged.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string system_message(int error) { return std::strerror(error); }

std::string canonical_path(const std::string& path) {
  // realpath with a null buffer returns allocated memory, which the unique_ptr releases through
  // free; errno is read before anything else can change it.
  std::unique_ptr<char, decltype(&free)> resolved(realpath(path.c_str(), nullptr), &free);
  if (!resolved) throw CommandError(system_message(errno));
  return resolved.get();
}

}  // namespace orlix
