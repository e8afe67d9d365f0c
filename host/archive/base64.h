// Standard Base64 (RFC 4648 alphabet, with padding): the form in which bytes
// cross between the editor and the host. Decoding is strict: no whitespace, no
// missing or misplaced padding, no stray bits in the last character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orlix {

std::string base64_encode(const std::uint8_t* data, std::size_t size);
std::string base64_encode(const std::vector<std::uint8_t>& bytes);

// Either the decoded bytes (ok) or a sentence saying why the text is not Base64.
struct Base64Decoded {
  bool ok = false;
  std::vector<std::uint8_t> bytes;
  std::string error;
};

Base64Decoded base64_decode(std::string_view text);

}  // namespace orlix
