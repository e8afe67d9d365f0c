// The compiled-in asset table: Brotli-compressed files keyed by their path
// from the asset root with a leading slash ("/editor/index-tessel.html").
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orlix {

struct AssetEntry {
  const char* key;              // "/editor/...", "/assets/...", "/licenses/..."
  std::uint64_t offset;         // into the blob
  std::uint32_t compressed_size;
  std::uint32_t size;           // after decompression
};

// Entries are sorted by key (byte order) and point into one blob.
struct AssetTable {
  const AssetEntry* entries = nullptr;
  std::size_t count = 0;
  const std::uint8_t* blob = nullptr;
  std::size_t blob_size = 0;
};

const AssetEntry* find_asset(const AssetTable& table, std::string_view key);

// The decompressed bytes of an asset, or nothing for a missing key. A stored
// entry that does not decode to its recorded size throws std::runtime_error.
std::optional<std::string> read_asset(const AssetTable& table, std::string_view key);

// Checks that entries are sorted, unique and inside the blob; returns the
// first problem found, or "".
std::string check_asset_table(const AssetTable& table);

}  // namespace orlix
