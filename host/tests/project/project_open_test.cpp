// Opening projects: pick_project, launch_project and open_recent_project
// share one path from file to {packageBase64, token, path}.
#include <sys/stat.h>

#include <regex>

#include "archive/project_archive_check.h"
#include "project_test_host.h"

namespace orlix::test {
namespace {

using ProjectOpen = ProjectHostTest;

TEST_F(ProjectOpen, APickedProjectComesBackWithItsBytesACanonicalPathAndAFreshToken) {
  const fs::path file = docs_ / "Essay.owrite";
  write_file(file, package("v0"));
  // The symlink lets the dialog answer reach the file through a different path, which the command
  // must resolve to the canonical one.
  fs::create_directory_symlink(docs_, root_ / "shortcut");

  // The symlink and the "." component are both resolved away, so the returned path equals file.
  dialogs_.answer(root_ / "shortcut" / "." / "Essay.owrite");
  const Json opened = ok("pick_project");
  EXPECT_EQ(opened.value("path", ""), file.string());
  const std::string bytes = package("v0");
  EXPECT_EQ(base64_decode(opened.value("packageBase64", "")).bytes, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  // The token must have the lowercase UUID version 4 form.
  const std::regex uuid_v4("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  EXPECT_TRUE(std::regex_match(opened.value("token", ""), uuid_v4)) << opened.value("token", "");

  ASSERT_EQ(dialogs_.requests.size(), 1u);
  EXPECT_EQ(dialogs_.requests[0].dialog, "project");
  EXPECT_EQ(dialogs_.requests[0].window_label, "main");
  ASSERT_EQ(dialogs_.requests[0].filters.size(), 1u);
  EXPECT_EQ(dialogs_.requests[0].filters[0].name, "Orlix Write Project");
  EXPECT_EQ(dialogs_.requests[0].filters[0].extensions, std::vector<std::string>{"owrite"});

  // Opening the same file again issues a new token rather than reusing the old one.
  EXPECT_NE(open_token(file), opened.value("token", ""));
  dialogs_.answer(std::nullopt);
  EXPECT_EQ(ok("pick_project"), nullptr);
}

TEST_F(ProjectOpen, FilesThatAreNoReadableProjectAreRefusedWithTheirReason) {
  const std::string not_a_zip = "not a zip";
  write_file(docs_ / "essay.odt", package("v0"));
  write_file(docs_ / "plain.owrite", not_a_zip);
  fs::create_directory(docs_ / "folder.owrite");
  // A FIFO carries the project extension but is not a regular file, so it is refused with its own
  // message.
  ASSERT_EQ(mkfifo((docs_ / "pipe.owrite").c_str(), 0600), 0);
  write_file(docs_ / "huge.owrite", "");
  fs::resize_file(docs_ / "huge.owrite", 67'108'865);
  write_file(docs_ / "limit.owrite", "");
  // Exactly 64 MiB passes the size check. The zero bytes then fail in the archive check, so the
  // expected text comes from that check.
  fs::resize_file(docs_ / "limit.owrite", 67'108'864);
  // The byte 0xE8 followed by "." is not valid UTF-8, so the path itself is refused.
  const fs::path not_utf8 = docs_ / std::string("caf\xe9.owrite");
  write_file(not_utf8, package("v0"));

  const struct {
    fs::path path;
    std::string expected;
  } cases[] = {
      {docs_ / "missing.owrite", "No such file or directory"},
      {docs_ / "essay.odt", "Choose a Orlix Write project (.owrite)."},
      {docs_ / "plain.owrite", check_project_archive(not_a_zip).value_or("passes?")},
      {docs_ / "folder.owrite", "Is a directory"},
      {docs_ / "pipe.owrite", "Not a regular file."},
      {docs_ / "huge.owrite", "This build supports projects up to 64 MB."},
      // Exactly 64 MiB is read and reaches the archive check.
      {docs_ / "limit.owrite", check_project_archive(std::string(67'108'864, '\0')).value_or("passes?")},
      {not_utf8, "path contains invalid UTF-8 characters"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.string());
    const CallOutcome opened = open(c.path);
    EXPECT_FALSE(opened.ok);
    EXPECT_EQ(opened.error, c.expected);
  }
  // No failed open may leave a token behind.
  EXPECT_TRUE(host_.state.tokens.with([](auto& tokens) { return tokens.empty(); }));
}

TEST_F(ProjectOpen, TheLaunchProjectIsHandedOutOnceEvenWhenItCannotBeOpened) {
  // With no launch project set, the call succeeds with null.
  EXPECT_EQ(ok("launch_project"), nullptr);

  write_file(docs_ / "Start.OWRITE", package("start"));
  // The path carries a "." component and an uppercase extension. Both are accepted, and the
  // returned path is canonical.
  host_.state.launch_project.with([&](std::optional<std::string>& path) { path = (docs_ / "." / "Start.OWRITE").string(); });
  const Json launched = ok("launch_project");
  EXPECT_EQ(launched.value("path", ""), (docs_ / "Start.OWRITE").string());
  EXPECT_TRUE(write(launched.value("token", ""), package("saved")).ok);
  // The launch project is handed out once: the next call returns null.
  EXPECT_EQ(ok("launch_project"), nullptr);

  host_.state.launch_project.with([&](std::optional<std::string>& path) { path = (docs_ / "gone.owrite").string(); });
  // A failed launch open also clears the launch project, so the following call returns null
  // instead of failing again.
  EXPECT_EQ(failure("launch_project"), "No such file or directory");
  EXPECT_EQ(ok("launch_project"), nullptr);
}

TEST_F(ProjectOpen, ARecentPathOpensOnlyWhileItIsStillItsOwnCanonicalLocation) {
  const fs::path file = docs_ / "Essay.owrite";
  write_file(file, package("v0"));
  fs::create_symlink(file, docs_ / "link.owrite");
  // The recent file lives in the application folder, which must exist before it can be written
  // directly.
  fs::create_directories(host_.paths.app_folder);
  write_file(recent_file(), Json{{"paths", {(docs_ / "link.owrite").string(), file.string()}}}.dump());

  // Equal component by component: the doubled separator is no other path.
  const std::string doubled = docs_.string() + "//Essay.owrite";
  // A doubled separator still matches the listed path, because the comparison runs component by
  // component.
  EXPECT_EQ(ok("open_recent_project", {{"path", doubled}}).value("path", ""), file.string());
  EXPECT_EQ(ok("open_recent_project", {{"path", file.string()}}).value("path", ""), file.string());

  // link.owrite is listed but resolves to another file, so it is refused as having moved.
  EXPECT_EQ(failure("open_recent_project", {{"path", (docs_ / "link.owrite").string()}}),
            "The project location changed. Open it using the file dialog.");
  // The comparison is case sensitive, so "ESSAY.owrite" is treated as not in the list.
  EXPECT_EQ(failure("open_recent_project", {{"path", (docs_ / "ESSAY.owrite").string()}}),
            "Choose a project from the recent files list.");

  fs::remove(file);
  // The path is listed, but its file is gone, so the system's error text is returned.
  EXPECT_EQ(failure("open_recent_project", {{"path", file.string()}}), "No such file or directory");
}

}  // namespace
}  // namespace orlix::test
