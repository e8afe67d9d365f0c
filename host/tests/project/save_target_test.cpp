// pick_save: the proposed name, the checks on the dialog's answer, extension
// completion and the content a chosen existing file is expected to keep.
#include "project/save_name.h"
#include "project_test_host.h"

namespace orlix::test {
namespace {

TEST(ProposedSaveName, FollowsTheTitleRules) {
  std::string long_title;
  // 120 two-byte characters make 240 bytes. The name keeps 100 of them (200 bytes), so the cut
  // counts characters rather than bytes.
  for (int i = 0; i < 120; ++i) long_title += "\xC5\xBE";  // ž, two bytes each
  std::string kept;
  for (int i = 0; i < 100; ++i) kept += "\xC5\xBE";

  const struct {
    std::string title, kind, expected;
  } cases[] = {
      {"  Essay \n", "owrite", "Essay.owrite"},
      {"Essay.pdf.pdf", "pdf", "Essay.pdf"},
      {"Essay.PDF", "pdf", "Essay.PDF.pdf"},  // removal is case-sensitive
      {"Essay.pdf .pdf", "pdf", "Essay.pdf.pdf"},  // the space stops the removal; the cut trims it
      {"x*y?\"<>|\\z", "txt", "x_y______z.txt"},
      {"tab\there\x7f" "end", "rtf", "tab_here_end.rtf"},
      {"a\xC2\x85" "b", "html", "a_b.html"},  // U+0085 inside the name is a control character
      {"\xC2\xA0" "Eseji\xE3\x80\x80", "odt", "Eseji.odt"},  // no-break and ideographic spaces
      {long_title, "txt", kept + ".txt"},
      {std::string(99, 'a') + " bbb", "txt", std::string(99, 'a') + ".txt"},  // cut, then trimmed
      {"   ", "json", "Document.json"},
      {".pdf", "pdf", "Document.pdf"},
      {"///", "owrite", "___.owrite"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(proposed_save_name(c.title, c.kind), c.expected) << "title \"" << c.title << "\"";
  }
}

using PickSave = ProjectHostTest;

TEST_F(PickSave, RefusesAnswersThatNameNoUsableFile) {
  fs::create_directory(docs_ / "folder.pdf");
  write_file(docs_ / "real.pdf", "pdf");
  fs::create_symlink(docs_ / "real.pdf", docs_ / "link.pdf");
  fs::create_symlink(docs_ / "nowhere", docs_ / "dangling.pdf");
  write_file(docs_ / "huge.pdf", "");
  // One byte past 64 MiB. resize_file makes the file without writing the bytes.
  fs::resize_file(docs_ / "huge.pdf", 67'108'865);
  fs::create_directory(docs_ / "taken.pdf");

  // Given when a name typed without an extension is completed to one that is already taken, since
  // the dialog confirmed only the name as typed.
  const std::string exists = "The .pdf file already exists. Enter its full name so you can confirm replacement in the save dialog.";
  const std::string regular = "Choose a regular file instead of a shortcut or folder.";
  const struct {
    // The cases cover a relative path, a missing parent folder (the system's text), a path with no
    // file name (a trailing slash or ".."), a wrong extension in either case, and a lone 0xE9
    // byte, which is not valid UTF-8.
    std::string answer, expected;
  } cases[] = {
      {"essay.pdf", "Choose a local directory."},
      {(docs_ / "missing" / "essay.pdf").string(), "No such file or directory"},
      {docs_.string() + "/", "Invalid file name."},
      {(docs_ / "..").string(), "Invalid file name."},
      {(docs_ / "folder.pdf").string(), regular},
      {(docs_ / "link.pdf").string(), regular},
      {(docs_ / "dangling.pdf").string(), regular},
      {(docs_ / "huge.pdf").string(), "This build supports projects up to 64 MB."},
      {(docs_ / "taken").string(), exists},  // completed to a folder's name
      {(docs_ / "dangling").string(), exists},  // completed to a dangling link's name
      {(docs_ / "essay.owrite").string(), "The selected format requires a file name ending in .pdf."},
      {(docs_ / "essay.HTML").string(), "The selected format requires a file name ending in .pdf."},
      {(docs_ / std::string("caf\xe9")).string(), "path contains invalid UTF-8 characters"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    dialogs_.answer(c.answer);
    // Every answer is given to a pdf save of the title Essay.
    EXPECT_EQ(failure("pick_save", {{"kind", "pdf"}, {"title", "Essay"}}), c.expected);
  }
  EXPECT_EQ(failure("pick_save", {{"kind", "docx"}, {"title", "Essay"}}), "Unknown document format.");
  // docx is refused before any dialog is shown, so there is exactly one request per case.
  EXPECT_EQ(dialogs_.requests.size(), std::size(cases));  // an unknown kind shows no dialog
  // No refusal leaves a token behind.
  EXPECT_TRUE(host_.state.tokens.with([](auto& tokens) { return tokens.empty(); }));
}

TEST_F(PickSave, KeepsTheTypedNameInACanonicalFolderAndExpectsAnExistingFileToStayAsItIs) {
  // The answer goes through a link to the documents folder, and the result names the folder the
  // link points to.
  fs::create_directory_symlink(docs_, root_ / "shortcut");
  write_file(docs_ / "Essay.OWRITE", "whatever the file held");

  dialogs_.answer(root_ / "shortcut" / "Essay.OWRITE");
  const Json chosen = ok("pick_save", {{"kind", "owrite"}, {"title", "Essay"}});
  // The token is copied from the result itself, so only path and format are really checked. The
  // path keeps the upper-case name that was typed, although the suggestion was lower-case.
  EXPECT_EQ(chosen, (Json{{"token", chosen.value("token", "")},
                          {"path", (docs_ / "Essay.OWRITE").string()},
                          {"format", "owrite"}}));
  ASSERT_EQ(dialogs_.requests.size(), 1u);
  EXPECT_EQ(dialogs_.requests[0].dialog, "save");
  EXPECT_EQ(dialogs_.requests[0].suggested_name, "Essay.owrite");
  ASSERT_EQ(dialogs_.requests[0].filters.size(), 1u);
  EXPECT_EQ(dialogs_.requests[0].filters[0].name, "Orlix Write Project");

  // The replaced file's content is what the token expects: unchanged, the
  // write goes ahead (and keeps it as .bak); changed, it is refused.
  const std::string token = chosen.value("token", "");
  // A second token for the same file, also expecting the original text.
  const std::string second = save_token(docs_ / "Essay.OWRITE");
  ASSERT_TRUE(write(token, package("v1")).ok);
  EXPECT_EQ(read_file(docs_ / "Essay.OWRITE.bak"), "whatever the file held");
  // After the first write, the file differs from what the second token expects, so that write is
  // refused.
  EXPECT_EQ(write(second, package("v2")).error, "The file changed on disk. Reopen it or choose a new name.");
}

TEST_F(PickSave, EveryKindHasItsFilter) {
  const std::pair<std::string, std::string> kinds[] = {
      {"owrite", "Orlix Write Project"}, {"odt", "OpenDocument Text"}, {"pdf", "Portable Document Format"},
      {"txt", "Plain Text"},             {"rtf", "Rich Text Format"},  {"html", "HTML"},
      {"json", "CSL-JSON"},              {"csv", "Comma-Separated Values"},
  };
  for (const auto& [kind, filter] : kinds) {
    // Cancelling the dialog gives null, yet the request and its filter are still recorded.
    dialogs_.answer(std::nullopt);
    EXPECT_EQ(ok("pick_save", {{"kind", kind}, {"title", "t"}}), nullptr);
    ASSERT_FALSE(dialogs_.requests.empty());
    EXPECT_EQ(dialogs_.requests.back().filters.size(), 1u);
    EXPECT_EQ(dialogs_.requests.back().filters[0].name, filter);
    // The filter's only extension is the kind itself, and the suggested name is the title with
    // that extension.
    EXPECT_EQ(dialogs_.requests.back().filters[0].extensions, std::vector<std::string>{kind});
    EXPECT_EQ(dialogs_.requests.back().suggested_name, "t." + kind);
  }
}

}  // namespace
}  // namespace orlix::test
