// Inflating one compressed package entry for the editor
// (decompress_package_entry): Base64 in, raw DEFLATE inflated to exactly the
// declared size, Base64 out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orlix {

inline constexpr std::uint64_t kMaxInflatedEntryBytes = 128ull * 1024 * 1024;
inline constexpr std::size_t kMaxEncodedEntryChars = 89'478'488;

inline constexpr const char* kEntryTooLarge = "The project archive entry is too large.";
inline constexpr const char* kEntrySizeMismatch = "Damaged archive entry size.";

// Either the inflated bytes or the message for the user.
struct InflatedEntry {
  std::optional<std::vector<std::uint8_t>> bytes;
  std::string error;
};

// Inflates raw DEFLATE data, producing at most `declared` + 1 bytes; the
// result must be exactly `declared` bytes long.
InflatedEntry inflate_raw_entry(const std::uint8_t* data, std::size_t size, std::uint64_t declared);

// Either the Base64 of the inflated entry or the message for the user.
struct DecompressedEntry {
  std::optional<std::string> base64;
  std::string error;
};

DecompressedEntry decompress_package_entry(std::string_view encoded, std::uint64_t declared);

}  // namespace orlix
