// Proposed save names, computed over the title's characters (code points).
#include "project/save_name.h"

#include <cstdint>
#include <vector>

namespace orlix {

namespace {

// Counted in characters as characters_of splits them, not in bytes. The cut happens after the
// kind's suffix is removed, so a 120-character title keeps its first 100 before "." + kind is
// added.
constexpr std::size_t kMaxNameCharacters = 100;

struct Character {
  std::uint32_t code;
  std::string text;  // its bytes in the title
};

// Splits UTF-8 text into characters; a byte that starts no valid sequence
// stands for itself as U+FFFD so that nothing is lost.
std::vector<Character> characters_of(const std::string& text) {
  std::vector<Character> out;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t at = 0;
  while (at < text.size()) {
    const unsigned char first = bytes[at];
    // The lead byte picks the sequence length: below 0x80 one byte, 0xC0–0xDF two, 0xE0–0xEF
    // three, 0xF0 and above four. A continuation byte 0x80–0xBF gets 0, which marks it invalid.
    std::size_t length = first < 0x80 ? 1 : first >= 0xf0 ? 4 : first >= 0xe0 ? 3 : first >= 0xc0 ? 2 : 0;
    bool valid = length != 0 && at + length <= text.size();
    // For example, "é" is C3 A9: the length is 2 and code starts as 0x03, then the loop makes
    // (0x03 << 6) | 0x29 = 0xE9.
    std::uint32_t code = length == 1 ? first : length == 2 ? (first & 0x1f) : length == 3 ? (first & 0x0f) : (first & 0x07);
    for (std::size_t k = 1; valid && k < length; ++k) {
      if ((bytes[at + k] & 0xc0) != 0x80) valid = false;
      code = (code << 6) | (bytes[at + k] & 0x3f);
    }
    if (!valid) {
      // The one bad byte keeps its own text, so joined still gives back the title's original
      // bytes.
      out.push_back({0xfffd, text.substr(at, 1)});
      ++at;
      continue;
    }
    out.push_back({code, text.substr(at, length)});
    at += length;
  }
  return out;
}

bool is_white_space(std::uint32_t c) {
  return (c >= 0x09 && c <= 0x0d) || c == 0x20 || c == 0x85 || c == 0xa0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f || c == 0x3000;
}

bool must_be_replaced(std::uint32_t c) {
  if (c <= 0x1f || (c >= 0x7f && c <= 0x9f)) return true;
  switch (c) {
    case '\\': case '/': case ':': case '*': case '?': case '"': case '<': case '>': case '|': return true;
    default: return false;
  }
}

// Trims by code point, using the Unicode white-space set in is_white_space. A title made only of
// white space becomes empty.
void trim(std::vector<Character>& text) {
  std::size_t end = text.size();
  while (end > 0 && is_white_space(text[end - 1].code)) --end;
  std::size_t begin = 0;
  while (begin < end && is_white_space(text[begin].code)) ++begin;
  text = std::vector<Character>(text.begin() + static_cast<std::ptrdiff_t>(begin),
                                text.begin() + static_cast<std::ptrdiff_t>(end));
}

std::string joined(const std::vector<Character>& text) {
  std::string out;
  for (const Character& c : text) out += c.text;
  return out;
}

bool ends_with(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

std::string proposed_save_name(const std::string& title, const std::string& kind) {
  std::vector<Character> name = characters_of(title);
  trim(name);

  std::string bare = joined(name);
  const std::string suffix = "." + kind;
  while (!kind.empty() && ends_with(bare, suffix)) bare.erase(bare.size() - suffix.size());
  // The suffix was removed from the bytes, so the text is split again for the character cut and
  // the replacement.
  name = characters_of(bare);

  if (name.size() > kMaxNameCharacters) name.resize(kMaxNameCharacters);
  for (Character& c : name) {
    if (must_be_replaced(c.code)) c = {'_', "_"};
  }
  // Drops white space exposed by the cut or by suffix removal; for example, "Notes .odt" leaves
  // "Notes " before this step.
  trim(name);
  const std::string result = joined(name);
  // For example, title "  a/b  " with kind "pdf" gives "a_b.pdf". "Document" appears only when the
  // trimmed, suffix-free title is empty, since replaced characters stay as "_".
  return (result.empty() ? std::string("Document") : result) + suffix;
}

}  // namespace orlix
