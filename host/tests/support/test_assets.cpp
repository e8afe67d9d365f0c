// An asset table built in memory from (key, bytes) pairs.
#include "support/test_assets.h"

#include <stdexcept>

#include <brotli/encode.h>

namespace orlix::test {

// Each entry's offset is the blob length before its bytes are appended, so entries lie end to end
// in key order.
TestAssets::TestAssets(const std::map<std::string, std::string>& files) {
  keys_.reserve(files.size());
  for (const auto& [key, bytes] : files) {  // std::map: sorted by key
    // The maximum compressed size plus 16 spare bytes is the buffer capacity. On success the call
    // overwrites `size` with the real compressed length, which the resize then keeps.
    size_t size = BrotliEncoderMaxCompressedSize(bytes.size()) + 16;
    std::string packed(size, '\0');
    if (!BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                               reinterpret_cast<const uint8_t*>(bytes.data()), &size,
                               reinterpret_cast<uint8_t*>(packed.data()))) {
      throw std::runtime_error("Brotli compression failed");
    }
    packed.resize(size);
    keys_.push_back(key);
    entries_.push_back(AssetEntry{nullptr, blob_.size(), static_cast<std::uint32_t>(packed.size()),
                                  static_cast<std::uint32_t>(bytes.size())});
    blob_ += packed;
  }
  // Key pointers are filled in only after keys_ has stopped growing, so each c_str() points into a
  // string that no longer moves.
  for (std::size_t i = 0; i < entries_.size(); ++i) entries_[i].key = keys_[i].c_str();
  // The table points into entries_ and blob_, so it is valid only while this object lives.
  table_ = AssetTable{entries_.data(), entries_.size(),
                      reinterpret_cast<const std::uint8_t*>(blob_.data()), blob_.size()};
}

// Only the first entry with a matching key is damaged. XOR with 0x5A flips its compressed bytes,
// so corrupting the same key twice restores them, and an unknown key throws.
void TestAssets::corrupt(const std::string& key) {
  for (const AssetEntry& entry : entries_) {
    if (key == entry.key) {
      for (std::uint32_t i = 0; i < entry.compressed_size; ++i) blob_[entry.offset + i] ^= 0x5A;
      return;
    }
  }
  throw std::invalid_argument("no asset " + key);
}

}  // namespace orlix::test
