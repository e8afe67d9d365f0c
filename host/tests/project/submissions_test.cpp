// pick_submissions: many project files read for checking, each row with its
// bytes or its reason, and no token handed out for any of them.
#include "archive/project_archive_check.h"
#include "project/submissions_read.h"
#include "project_test_host.h"

namespace orlix::test {
namespace {

using Submissions = ProjectHostTest;

TEST_F(Submissions, EveryChosenFileGetsARowWithItsBytesOrItsReasonAndNoToken) {
  write_file(docs_ / "ana.owrite", package("ana"));
  write_file(docs_ / "ivo.OWRITE", package("ivo"));
  // This file is not a zip, so it fails the archive check. notes.txt holds a valid package but has
  // the wrong extension.
  write_file(docs_ / "broken.owrite", "not a zip");
  write_file(docs_ / "notes.txt", package("txt"));
  // The rows come back in the order the paths are given here.
  dialogs_.answer_many(std::vector<std::string>{
      (docs_ / "ana.owrite").string(), (docs_ / "broken.owrite").string(), (docs_ / "missing.owrite").string(),
      (docs_ / "notes.txt").string(), (docs_ / "ivo.OWRITE").string()});

  const Json rows = ok("pick_submissions");
  ASSERT_TRUE(rows.is_array());
  ASSERT_EQ(rows.size(), 5u);
  // The upper-case ivo.OWRITE is accepted, and a row's name is the file name only, without the
  // folder.
  const struct {
    std::string name;
    std::string bytes;
    std::string error;
  } expected[] = {
      {"ana.owrite", package("ana"), ""},
      {"broken.owrite", "", check_project_archive(std::string("not a zip")).value_or("passes?")},
      {"missing.owrite", "", "No such file or directory"},
      {"notes.txt", "", "Choose a Orlix Write project (.owrite)."},
      {"ivo.OWRITE", package("ivo"), ""},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(rows[i].value("name", ""), expected[i].name);
    // A row carries either the bytes or an error, never both.
    if (expected[i].error.empty()) {
      EXPECT_EQ(rows[i].value("packageBase64", ""), base64_of(expected[i].bytes));
      EXPECT_FALSE(rows[i].contains("error"));
    } else {
      EXPECT_EQ(rows[i].value("error", ""), expected[i].error);
      EXPECT_FALSE(rows[i].contains("packageBase64"));
    }
  }
  // Reading files for checking hands out no tokens.
  EXPECT_TRUE(host_.state.tokens.with([](auto& tokens) { return tokens.empty(); }));
  ASSERT_EQ(dialogs_.requests.size(), 1u);
  EXPECT_EQ(dialogs_.requests[0].dialog, "projects");
  EXPECT_EQ(dialogs_.requests[0].filters[0].extensions, std::vector<std::string>{"owrite"});
}

TEST_F(Submissions, EachReadableRecordComesWithTheHostsCheckOfIt) {
  // A project package with no signature.
  const std::string unsigned_package = ZipBuilder::project().build();
  ZipBuilder damaged;
  for (const auto& [name, text] : ZipBuilder::project_entries()) {
    // The evidence entry is cut short, so it is not valid JSON.
    damaged.add(name, name == "creation-evidence.json" ? "{\"events\": [" : text);
  }
  ZipBuilder listed;
  for (const auto& [name, text] : ZipBuilder::project_entries()) {
    // The evidence entry is valid JSON, but a list rather than an object.
    listed.add(name, name == "creation-evidence.json" ? "[]" : text);
  }
  write_file(docs_ / "plain.owrite", unsigned_package);
  write_file(docs_ / "cut.owrite", damaged.build());
  write_file(docs_ / "list.owrite", listed.build());
  dialogs_.answer_many(std::vector<std::string>{
      (docs_ / "plain.owrite").string(), (docs_ / "cut.owrite").string(), (docs_ / "list.owrite").string()});

  const Json rows = ok("pick_submissions");
  ASSERT_EQ(rows.size(), 3u);
  const Json& check = rows[0]["evidenceCheck"];
  // The text taken to be the evidence entry of the unsigned package; entrySize must equal its
  // length, 19 bytes.
  const std::string stored = "{\n  \"events\": []\n}\n";
  EXPECT_EQ(check["status"], "unsigned");
  EXPECT_EQ(check["problem"], "");
  EXPECT_EQ(check["signerId"], "");
  EXPECT_EQ(check["eventCount"], 0);
  EXPECT_EQ(check["entrySize"], stored.size());
  EXPECT_EQ(check["packageBytes"], unsigned_package.size());
  EXPECT_EQ(check["evidenceSha256"], "1a46c0402c164e450fc729a327a7f36d64cf4e4425fc9fd7063a788623706f19");
  // Records the host cannot read still come with their bytes, without an answer.
  for (const std::size_t i : {1u, 2u}) {
    EXPECT_TRUE(rows[i].contains("packageBase64")) << rows[i].dump();
    EXPECT_FALSE(rows[i].contains("evidenceCheck")) << rows[i].dump();
  }
}

TEST_F(Submissions, ACancelledDialogIsNullAndTooManyFilesAreRefused) {
  dialogs_.answer_many(std::nullopt);
  EXPECT_EQ(ok("pick_submissions"), nullptr);
  // One path more than kMaxSubmissions. The file does not even exist, so the refusal rests on the
  // count alone.
  dialogs_.answer_many(std::vector<std::string>(kMaxSubmissions + 1, (docs_ / "a.owrite").string()));
  EXPECT_EQ(failure("pick_submissions"), "Choose at most 300 files at a time.");
}

}  // namespace
}  // namespace orlix::test
