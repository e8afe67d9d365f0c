// Choosing the launch project and the automation flag from the command line.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/command_line.h"
#include "support/temp_dir.h"

namespace orlix {
namespace {

namespace fs = std::filesystem;

// The fixture fills a temporary folder with candidates that differ in one respect each: the
// extension's case, not being a regular file, a leading-dot name, and links to a file, to a folder
// and to nothing.
class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.write("essay.owrite", "PK");
    dir_.write("LOUD.OWRITE", "PK");
    dir_.write("Mixed.OWrite", "PK");
    dir_.write("notes.txt", "text");
    // This is a regular file, yet the cases below expect it never to be taken as a project.
    dir_.write(".owrite", "hidden file without an extension");
    fs::create_directories(dir_.path() / "folder.owrite");
    fs::create_symlink(dir_.path() / "essay.owrite", dir_.path() / "link.owrite");
    fs::create_symlink(dir_.path() / "folder.owrite", dir_.path() / "folderlink.owrite");
    // gone.owrite is never created, so this link dangles.
    fs::create_symlink(dir_.path() / "gone.owrite", dir_.path() / "dangling.owrite");
  }

  // at builds each candidate path inside the temporary folder.
  std::string at(const std::string& name) const { return (dir_.path() / name).string(); }

  test::TempDir dir_;
};

TEST_F(CommandLineTest, TakesTheFirstExistingProjectFileExactlyAsGiven) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::optional<std::string> launch;
  };
  // Together the cases show the rules. The extension matches in any case. The path must end at a
  // regular file, with links followed. The first qualifying argument wins and later ones are
  // ignored. The string is returned exactly as given, without resolving links or removing the "."
  // segment.
  const std::vector<Case> cases = {
      {"no arguments", {}, std::nullopt},
      {"a project file", {at("essay.owrite")}, at("essay.owrite")},
      {"extension in capitals", {at("LOUD.OWRITE")}, at("LOUD.OWRITE")},
      {"extension in mixed case", {at("Mixed.OWrite")}, at("Mixed.OWrite")},
      {"a folder named like a project", {at("folder.owrite")}, std::nullopt},
      {"a missing file", {at("missing.owrite")}, std::nullopt},
      {"another extension", {at("notes.txt")}, std::nullopt},
      {"a name that is only the extension", {at(".owrite")}, std::nullopt},
      {"two candidates: the first wins", {at("essay.owrite"), at("LOUD.OWRITE")}, at("essay.owrite")},
      {"a missing file before a real one", {at("missing.owrite"), at("LOUD.OWRITE")}, at("LOUD.OWRITE")},
      {"a folder before a real one", {at("folder.owrite"), at("essay.owrite")}, at("essay.owrite")},
      {"a link to a file is followed and kept as given", {at("link.owrite")}, at("link.owrite")},
      {"a link to a folder", {at("folderlink.owrite")}, std::nullopt},
      {"a dangling link", {at("dangling.owrite")}, std::nullopt},
      {"a relative path is not made canonical",
       {(fs::relative(dir_.path(), fs::current_path()) / "." / "essay.owrite").string()},
       (fs::relative(dir_.path(), fs::current_path()) / "." / "essay.owrite").string()},
  };
  for (const Case& c : cases) {
    // launch_project stays std::nullopt when no argument qualifies, including when there are no
    // arguments at all.
    EXPECT_EQ(parse_command_line(c.args).launch_project, c.launch) << c.what;
  }
}

TEST_F(CommandLineTest, AutomationFlagIsRecognisedAnywhereAndNothingElseIsAFlag) {
  EXPECT_FALSE(parse_command_line({at("essay.owrite")}).automation);
  // Only the exact spelling "--automation" counts. Near spellings are not flags, and they name no
  // file, so no project is chosen either.
  EXPECT_FALSE(parse_command_line({"--automation=1", "-automation", "--AUTOMATION"}).automation);

  CommandLine after = parse_command_line({at("essay.owrite"), "--automation"});
  EXPECT_TRUE(after.automation);
  EXPECT_EQ(after.launch_project, at("essay.owrite"));

  // The flag can come first, and unknown words such as "--display" and ":1" are skipped because
  // they name no project file.
  CommandLine before = parse_command_line({"--automation", "--display", ":1", at("LOUD.OWRITE")});
  EXPECT_TRUE(before.automation);
  EXPECT_EQ(before.launch_project, at("LOUD.OWRITE"));
}

}  // namespace
}  // namespace orlix
