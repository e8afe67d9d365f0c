// Font families through fontconfig: configurations of our own in temporary
// folders over copies of real font files (duplicates, several files of one
// family, an empty folder, a broken configuration), list_system_fonts
// through the command table, and the system's own configuration.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/command_table.h"
#include "app/host_context.h"
#include "fonts/fonts_commands.h"
#include "fonts/system_fonts.h"
#include "support/temp_dir.h"

namespace orlix::test {
namespace {

namespace fs = std::filesystem;

// The system folder whose fonts are copied into test folders; tests that need them skip when the
// files are absent.
const fs::path kDejaVu = "/usr/share/fonts/truetype/dejavu";

// A fontconfig configuration that reads only `fonts`, with its cache in the
// temporary folder too.
fs::path config_for(const TempDir& temp, const fs::path& fonts) {
  // The configuration lists one font folder and a cache folder inside the temporary folder.
  // Because nothing includes the system configuration, only the given fonts are seen and nothing
  // is cached elsewhere.
  return temp.write("fonts.conf",
                    "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                    "<fontconfig><dir>" + fonts.string() + "</dir><cachedir>" + (temp.path() / "cache").string() +
                        "</cachedir></fontconfig>\n");
}

// Checks all three files, since the tests copy each of them.
bool have_dejavu() {
  return fs::exists(kDejaVu / "DejaVuSans.ttf") && fs::exists(kDejaVu / "DejaVuSans-Bold.ttf") &&
         fs::exists(kDejaVu / "DejaVuSerif.ttf");
}

TEST(FontFamilies, EachFamilyOnceSortedWhateverTheFilesAndCopies) {
  if (!have_dejavu()) GTEST_SKIP() << "needs the DejaVu fonts in " << kDejaVu;
  TempDir temp;
  const fs::path fonts = temp.path() / "fonts";
  // The nested folder checks that fonts in subfolders are found.
  fs::create_directories(fonts / "nested");
  // Serif first on disk, a bold face of the same family, and one file twice.
  fs::copy_file(kDejaVu / "DejaVuSerif.ttf", fonts / "a-serif.ttf");
  fs::copy_file(kDejaVu / "DejaVuSans.ttf", fonts / "b-sans.ttf");
  fs::copy_file(kDejaVu / "DejaVuSans-Bold.ttf", fonts / "nested" / "c-sans-bold.ttf");
  fs::copy_file(kDejaVu / "DejaVuSans.ttf", fonts / "nested" / "d-sans-again.ttf");
  // A non-font file in the folder must simply be skipped.
  temp.write("fonts/notes.txt", "not a font");

  // Four font files, one a duplicate and one a bold face, collapse to two families, sorted even
  // though the serif file comes first.
  EXPECT_EQ(font_families(config_for(temp, fonts)), (std::vector<std::string>{"DejaVu Sans", "DejaVu Serif"}));
}

TEST(FontFamilies, AnEmptyFolderHasNoFamiliesAndABrokenConfigurationIsRefused) {
  TempDir temp;
  const fs::path fonts = temp.path() / "empty";
  fs::create_directories(fonts);
  // An empty folder gives an empty list rather than an error.
  EXPECT_EQ(font_families(config_for(temp, fonts)), std::vector<std::string>{});

  // The unterminated XML makes font_families throw a CommandError with a fixed text.
  const fs::path broken = temp.write("broken.conf", "<fontconfig><dir>");
  try {
    font_families(broken);
    FAIL() << "a broken configuration was read";
  } catch (const CommandError& error) {
    EXPECT_STREQ(error.what(), "The system fonts could not be listed.");
  }
}

TEST(FontFamilies, TheSystemConfigurationFindsTheInstalledFonts) {
  if (!have_dejavu()) GTEST_SKIP() << "needs the DejaVu fonts in " << kDejaVu;
  // The system configuration is only checked for one installed family and for case-insensitive
  // order.
  const std::vector<std::string> families = system_font_families();
  EXPECT_NE(std::find(families.begin(), families.end(), "DejaVu Sans"), families.end());
  // The comparator lowercases ASCII letters only, so this accepts an order that ignores letter
  // case.
  EXPECT_TRUE(std::is_sorted(families.begin(), families.end(), [](const std::string& a, const std::string& b) {
    auto lower = [](std::string s) {
      for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
      return s;
    };
    return lower(a) < lower(b);
  }));
}

TEST(ListSystemFontsCommand, AnswersTheFamiliesAsAListAndRefusesArgumentsThatAreNoObject) {
  if (!have_dejavu()) GTEST_SKIP() << "needs the DejaVu fonts in " << kDejaVu;
  TempDir temp;
  const fs::path fonts = temp.path() / "fonts";
  fs::create_directories(fonts);
  fs::copy_file(kDejaVu / "DejaVuSerif.ttf", fonts / "serif.ttf");
  const fs::path config = config_for(temp, fonts);

  HostContext host;
  CommandTable table = declare_host_commands();
  // The lister is injected, so the command reads the temporary configuration instead of the system
  // one.
  register_fonts_commands(table, [config] { return font_families(config); });

  const CallOutcome answer = table.call("list_system_fonts", Json::object(), CallContext{"main", host});
  ASSERT_TRUE(answer.ok) << answer.error;
  EXPECT_EQ(answer.result, Json::array({"DejaVu Serif"}));

  // An array argument is refused by the table with a name-prefixed message.
  const CallOutcome refused = table.call("list_system_fonts", Json::array(), CallContext{"main", host});
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.error, "list_system_fonts: arguments must be an object");
}

TEST(ListSystemFontsCommand, AFailedListingReachesTheEditorAsItsText) {
  HostContext host;
  CommandTable table = declare_host_commands();
  TempDir temp;
  const fs::path broken = temp.write("broken.conf", "not xml at all");
  // The lister's CommandError text reaches the CallOutcome error unchanged, with no command-name
  // prefix.
  register_fonts_commands(table, [broken] { return font_families(broken); });
  const CallOutcome answer = table.call("list_system_fonts", Json::object(), CallContext{"main", host});
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.error, "The system fonts could not be listed.");
}

}  // namespace
}  // namespace orlix::test
