// The application context refuses an asset table it cannot start from.
#include <string>
#include <map>
#include <variant>

#include <gtest/gtest.h>

#include "app/app_context.h"
#include "support/test_assets.h"

namespace orlix {
namespace {

TEST(AppContextTest, NeedsTheEntryPageAndASoundTable) {
  test::TestAssets complete(std::map<std::string, std::string>{{"/editor/index-tessel.html", "<!doctype html>"}});
  auto built = build_app_context(complete.table());
  ASSERT_TRUE(std::holds_alternative<AppContext>(built));
  EXPECT_EQ(std::get<AppContext>(built).entry_uri, "orlix://app/editor/index-tessel.html");
  EXPECT_EQ(std::get<AppContext>(built).assets, &complete.table());

  test::TestAssets without_entry(std::map<std::string, std::string>{{"/editor/other.html", "<!doctype html>"}});
  // A table without /editor/index-tessel.html yields a message naming the missing page instead of
  // a context.
  auto missing = build_app_context(without_entry.table());
  ASSERT_TRUE(std::holds_alternative<std::string>(missing));
  EXPECT_EQ(std::get<std::string>(missing),
            "the compiled-in assets have no entry page /editor/index-tessel.html");

  // These two entries are out of order, because "/editor/…" sorts after "/assets/…". The message
  // names the second entry, the first one found out of place.
  AssetEntry unsorted[] = {{"/editor/index-tessel.html", 0, 0, 0}, {"/assets/a.json", 0, 0, 0}};
  std::uint8_t blob[1] = {0};
  auto bad = build_app_context(AssetTable{unsorted, 2, blob, 1});
  ASSERT_TRUE(std::holds_alternative<std::string>(bad));
  EXPECT_EQ(std::get<std::string>(bad), "The asset table is not sorted at /assets/a.json.");

  // The numbers in this entry reach past the single byte of blob, so the table is refused even
  // though the entry page is listed.
  AssetEntry outside[] = {{"/editor/index-tessel.html", 1, 5, 9}};
  auto overflow = build_app_context(AssetTable{outside, 1, blob, 1});
  ASSERT_TRUE(std::holds_alternative<std::string>(overflow));
  EXPECT_EQ(std::get<std::string>(overflow),
            "The asset /editor/index-tessel.html lies outside the asset data.");
}

}  // namespace
}  // namespace orlix
