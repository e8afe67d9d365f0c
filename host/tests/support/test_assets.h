// An asset table built in memory from (key, bytes) pairs, compressed the same
// way as the build does, for tests that need their own pages.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "assets/asset_table.h"

namespace orlix::test {

class TestAssets {
 public:
  explicit TestAssets(const std::map<std::string, std::string>& files);
  const AssetTable& table() const { return table_; }
  // Damages the stored bytes of one entry (for the error path).
  void corrupt(const std::string& key);

 private:
  std::vector<std::string> keys_;
  std::vector<AssetEntry> entries_;
  std::string blob_;
  AssetTable table_;
};

}  // namespace orlix::test
