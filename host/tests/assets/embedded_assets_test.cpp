// The asset table compiled into the program holds every editor, catalog and
// licence file of the source tree and the system proofing files, byte for
// byte.
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "assets/asset_table.h"
#include "assets/embedded_assets.h"

namespace orlix {
namespace {

namespace fs = std::filesystem;

// The whole file is read in binary mode; a file that cannot be opened gives an empty string.
std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool hidden(const fs::path& relative) {
  for (const fs::path& part : relative) {
    // A part counts as hidden when it starts with a dot and is longer than one character, so "."
    // alone does not count.
    if (part.string().size() > 1 && part.string()[0] == '.') return true;
  }
  return false;
}

TEST(EmbeddedAssetsTest, TableIsSortedAndInsideItsData) {
  const AssetTable& table = embedded_assets();
  // check_asset_table returns an empty string when the table passes its checks.
  EXPECT_EQ(check_asset_table(table), "");
  EXPECT_NE(find_asset(table, "/editor/assets/js/orlix-office/module-registry.js"), nullptr);
}

TEST(EmbeddedAssetsTest, EverySourceFileIsEmbeddedExactlyAndReadmesAreLeftOut) {
  const fs::path root = ORLIX_SOURCE_DIR;
  const AssetTable& table = embedded_assets();
  std::set<std::string> expected;
  for (const char* folder : {"editor", "assets", "licenses"}) {
    // Folders missing from the source tree are skipped.
    if (!fs::exists(root / folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      if (!entry.is_regular_file()) continue;
      const fs::path relative = fs::relative(entry.path(), root);
      // The key is the path relative to the source root with forward slashes and a leading slash;
      // for example, editor/x.js becomes /editor/x.js.
      const std::string key = "/" + relative.generic_string();
      if (entry.path().filename() == "README.md" || hidden(relative)) {
        EXPECT_EQ(find_asset(table, key), nullptr) << key << " should not be embedded";
        continue;
      }
      expected.insert(key);
      auto bytes = read_asset(table, key);
      ASSERT_TRUE(bytes.has_value()) << key << " is missing (rebuild after adding files)";
      // The comparison is byte for byte against the file on disk.
      EXPECT_TRUE(*bytes == slurp(entry.path())) << key << " differs from its source";
    }
  }
  // Nothing else from the repository folders sneaks in.
  for (std::size_t i = 0; i < table.count; ++i) {
    const std::string key = table.entries[i].key;
    // Entries under these two prefixes have no file under the source folders; the proofing ones
    // are checked against the system files in the next test.
    if (key.rfind("/editor/assets/proofing/", 0) == 0 || key.rfind("/editor/assets/vendor/", 0) == 0) {
      continue;
    }
    EXPECT_EQ(expected.count(key), 1u) << key << " has no source file";
  }
}

// Each proofing entry must equal its file under /usr/share and be over 1000 bytes, which rules out
// an empty placeholder.
TEST(EmbeddedAssetsTest, ProofingFilesComeFromTheSystemDictionaries) {
  const AssetTable& table = embedded_assets();
  const std::pair<const char*, const char*> files[] = {
      {"/editor/assets/proofing/en_US.aff", "/usr/share/hunspell/en_US.aff"},
      {"/editor/assets/proofing/en_US.dic", "/usr/share/hunspell/en_US.dic"},
      {"/editor/assets/proofing/hr_HR.aff", "/usr/share/hunspell/hr_HR.aff"},
      {"/editor/assets/proofing/hr_HR.dic", "/usr/share/hunspell/hr_HR.dic"},
      {"/editor/assets/proofing/sl_SI.aff", "/usr/share/hunspell/sl_SI.aff"},
      {"/editor/assets/proofing/sl_SI.dic", "/usr/share/hunspell/sl_SI.dic"},
      {"/editor/assets/proofing/hyph_en_US.dic", "/usr/share/hyphen/hyph_en_US.dic"},
      {"/editor/assets/proofing/hyph_hr_HR.dic", "/usr/share/hyphen/hyph_hr_HR.dic"},
      {"/editor/assets/proofing/hyph_sl_SI.dic", "/usr/share/hyphen/hyph_sl_SI.dic"},
  };
  for (const auto& [key, source] : files) {
    auto bytes = read_asset(table, key);
    ASSERT_TRUE(bytes.has_value()) << key;
    EXPECT_GT(bytes->size(), 1000u) << key;
    EXPECT_TRUE(*bytes == slurp(source)) << key;
  }
}

}  // namespace
}  // namespace orlix
