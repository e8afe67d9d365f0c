// Lookup and Brotli decoding of compiled-in assets.
#include "assets/asset_table.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include <brotli/decode.h>

namespace orlix {

const AssetEntry* find_asset(const AssetTable& table, std::string_view key) {
  const AssetEntry* end = table.entries + table.count;
  // `lower_bound` needs the table's byte-order sort, which `check_asset_table` verifies.
  const AssetEntry* found = std::lower_bound(
      table.entries, end, key,
      [](const AssetEntry& entry, std::string_view wanted) { return entry.key < wanted; });
  // `lower_bound` returns the first key not below `key`, so an exact comparison is still needed.
  if (found == end || std::string_view(found->key) != key) return nullptr;
  return found;
}

std::optional<std::string> read_asset(const AssetTable& table, std::string_view key) {
  const AssetEntry* entry = find_asset(table, key);
  if (entry == nullptr) return std::nullopt;
  // The output buffer is sized to the recorded size; `decoded_size` goes in as that capacity and
  // comes back as the bytes written.
  std::string bytes(entry->size, '\0');
  size_t decoded_size = bytes.size();
  BrotliDecoderResult result = BrotliDecoderDecompress(
      entry->compressed_size, table.blob + entry->offset, &decoded_size,
      reinterpret_cast<std::uint8_t*>(bytes.data()));
  // Decoding to fewer bytes than recorded also counts as damage.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded_size != entry->size) {
    throw std::runtime_error("The compiled-in asset " + std::string(key) + " is damaged.");
  }
  return bytes;
}

std::string check_asset_table(const AssetTable& table) {
  // An empty table may have null pointers.
  if (table.count > 0 && (table.entries == nullptr || table.blob == nullptr)) {
    return "The asset table has entries but no data.";
  }
  for (std::size_t i = 0; i < table.count; ++i) {
    const AssetEntry& entry = table.entries[i];
    if (entry.key == nullptr || entry.key[0] != '/') return "An asset key does not start with /.";
    // A strict less-than against the previous key rejects both disorder and duplicate keys.
    if (i > 0 && !(std::string_view(table.entries[i - 1].key) < std::string_view(entry.key))) {
      return std::string("The asset table is not sorted at ") + entry.key + ".";
    }
    // The offset is checked first, so `blob_size - offset` cannot wrap.
    if (entry.offset > table.blob_size || entry.compressed_size > table.blob_size - entry.offset) {
      return std::string("The asset ") + entry.key + " lies outside the asset data.";
    }
  }
  return "";
}

}  // namespace orlix
