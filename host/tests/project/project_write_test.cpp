// write_project: every refusal leaves the folder exactly as it was; two
// tokens for one file; permissions and backups of the files it replaces.
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>

#include "archive/project_archive_check.h"
#include "project_test_host.h"

namespace orlix::test {
namespace {

// Message expected whenever the file on disk no longer matches what a token expects: deleted,
// created behind the token's back, or rewritten through another token.
const std::string kChanged = "The file changed on disk. Reopen it or choose a new name.";

// Every file under `folder` with its content ("<folder>" for folders, "->"
// and the target for links).
std::map<std::string, std::string> snapshot(const fs::path& folder) {
  // A std::map keeps the names sorted, so two snapshots compare equal only when the same names
  // hold the same contents, whatever order the iterator visits them in.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = fs::relative(entry.path(), folder).string();
    // Links are tested first because is_directory and is_regular_file follow a link. A link to a
    // folder would otherwise be recorded as "<folder>", and a changed link target would go unseen.
    if (entry.is_symlink()) {
      files[name] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      files[name] = "<folder>";
    } else if (entry.is_regular_file()) {
      files[name] = read_file(entry.path());
    } else {
      // Pipes and other special files get a marker instead of being read, since opening a named
      // pipe that has no writer would block.
      files[name] = "<special>";
    }
  }
  return files;
}

struct Refusal {
  const char* name;
  // Prepares the folder and returns the write_project arguments.
  std::function<Json(ProjectHost&)> prepare;
  // The exact error text the refused call must return.
  std::string expected;
};

// Arguments for write_project as a caller sends them: the token and the bytes encoded in Base64.
Json write_args(const std::string& token, const std::string& bytes) {
  return {{"token", token}, {"bytesBase64", base64_of(bytes)}};
}

TEST(ProjectWrite, EveryRefusalLeavesTheFolderAsItWas) {
  const std::string not_a_zip = "plain text, not an archive";
  // Each case prepares its own fresh host inside the loop below, so no case sees another's files
  // or tokens.
  const Refusal refusals[] = {
      {"unknown token",
       [](ProjectHost&) { return write_args("6f1c1e0a-7a42-4c55-9d43-0d4d4b0b7d11", package("x")); },
       "Choose a project in the file dialog first."},
      {"Base64 text longer than 64 MiB can encode",
       [](ProjectHost& h) {
         // 64 MiB is 67,108,864 bytes, and its Base64 form is at most 89,478,488 characters
         // (22,369,622 groups of four). 89,478,492 is one group more than any file within the
         // limit can need.
         return Json{{"token", h.save_token(h.docs_ / "Big.owrite")}, {"bytesBase64", std::string(89'478'492, 'A')}};
       },
       "The file exceeds 64 MB."},
      {"decoded bytes one past 64 MiB",
       [](ProjectHost& h) {
         // 67,108,865 is 64 MiB plus one byte.
         return write_args(h.save_token(h.docs_ / "Big.pdf", "pdf"), std::string(67'108'865, 'x'));
       },
       "The file exceeds 64 MB."},
      {"text that is not Base64",
       [](ProjectHost& h) { return Json{{"token", h.save_token(h.docs_ / "a.owrite")}, {"bytesBase64", "ab$="}}; },
       base64_decode("ab$=").error},
      {"a project that is not a project archive",
       [&](ProjectHost& h) { return write_args(h.save_token(h.docs_ / "a.OWRITE"), not_a_zip); },
       check_project_archive(not_a_zip).value_or("passes?")},
      {"the opened file was deleted",
       [](ProjectHost& h) {
         write_file(h.docs_ / "Gone.owrite", package("v0"));
         const std::string token = h.open_token(h.docs_ / "Gone.owrite");
         // After deletion nothing is at the path, and that must count as a change rather than as a
         // new file to create.
         fs::remove(h.docs_ / "Gone.owrite");
         return write_args(token, package("v1"));
       },
       kChanged},
      {"a file appeared where a new file was to be made",
       [](ProjectHost& h) {
         const std::string token = h.save_token(h.docs_ / "New.owrite");
         // A save token for a file that did not exist expects the path to stay absent, so the file
         // written here must be left alone.
         write_file(h.docs_ / "New.owrite", "someone else's");
         return write_args(token, package("v1"));
       },
       kChanged},
      {"the file was replaced by a folder",
       [](ProjectHost& h) {
         write_file(h.docs_ / "Essay.owrite", package("v0"));
         const std::string token = h.open_token(h.docs_ / "Essay.owrite");
         // The path still exists, but now as a folder.
         fs::remove(h.docs_ / "Essay.owrite");
         fs::create_directory(h.docs_ / "Essay.owrite");
         return write_args(token, package("v1"));
       },
       "The destination is no longer a regular file."},
      {"the file was replaced by a link to an identical copy",
       [](ProjectHost& h) {
         write_file(h.docs_ / "Essay.owrite", package("v0"));
         write_file(h.docs_ / "copy.owrite", package("v0"));
         const std::string token = h.open_token(h.docs_ / "Essay.owrite");
         fs::remove(h.docs_ / "Essay.owrite");
         // The link points at a file with exactly the content the token expects, so the refusal
         // rests on the path not being a regular file, not on its content.
         fs::create_symlink("copy.owrite", h.docs_ / "Essay.owrite");
         return write_args(token, package("v1"));
       },
       "The destination is no longer a regular file."},
      {"the file was replaced by a named pipe",
       [](ProjectHost& h) {
         const std::string token = h.save_token(h.docs_ / "Pipe.txt", "txt");
         // ADD_FAILURE is used instead of an ASSERT macro because ASSERT needs a function
         // returning void, and this lambda returns Json.
         if (mkfifo((h.docs_ / "Pipe.txt").c_str(), 0600) != 0) ADD_FAILURE() << "mkfifo failed";
         return write_args(token, "text");
       },
       "The destination is no longer a regular file."},
      {"the file grew past 64 MiB",
       [](ProjectHost& h) {
         write_file(h.docs_ / "Essay.owrite", package("v0"));
         const std::string token = h.open_token(h.docs_ / "Essay.owrite");
         // One byte over 64 MiB. The refusal comes from the size of the file being replaced, not
         // from the new bytes.
         fs::resize_file(h.docs_ / "Essay.owrite", 67'108'865);
         return write_args(token, package("v1"));
       },
       "This build supports projects up to 64 MB."},
      {"the folder of a new file was removed",
       [](ProjectHost& h) {
         fs::create_directory(h.docs_ / "sub");
         const std::string token = h.save_token(h.docs_ / "sub" / "New.owrite");
         // Only the empty folder is removed, and the refused write must not make it again.
         fs::remove(h.docs_ / "sub");
         return write_args(token, package("v1"));
       },
       "Missing destination folder."},
      {"the backup cannot be put in place",
       [](ProjectHost& h) {
         write_file(h.docs_ / "Essay.owrite", package("v0"));
         const std::string token = h.open_token(h.docs_ / "Essay.owrite");
         // The backup name is taken by a folder that holds another folder, so putting the old
         // content at Essay.owrite.bak fails with "Is a directory". The original file and the
         // folder must stay as they were.
         fs::create_directories(h.docs_ / "Essay.owrite.bak" / "inside");
         return write_args(token, package("v1"));
       },
       "failed to persist temporary file: Is a directory"},
  };

  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.name);
    // A new host per case, so every case starts from an empty folder with no tokens.
    ProjectHost host;
    const Json args = refusal.prepare(host);
    // The snapshot is taken after prepare, so it includes the case's own changes. Comparing it
    // afterwards shows the refused write added, removed and changed nothing, leaving neither a
    // temporary file nor a backup.
    const auto before = snapshot(host.docs_);
    EXPECT_EQ(host.failure("write_project", args), refusal.expected);
    EXPECT_EQ(snapshot(host.docs_), before);
  }
}

using ProjectWriteTest = ProjectHostTest;

TEST_F(ProjectWriteTest, AWriteThroughOneTokenMakesTheOtherTokenForTheSameFileStale) {
  const fs::path file = docs_ / "Shared.owrite";
  write_file(file, package("original"));
  const std::string first = open_token(file);
  const std::string second = open_token(file);
  // Opening the same file twice yields two distinct tokens, each expecting the content seen when
  // it was opened.
  ASSERT_NE(first, second);

  ASSERT_TRUE(write(first, package("through first")).ok);
  // Taken after the first write, so it already holds the new content and the .bak of the original.
  const auto before = snapshot(docs_);
  const CallOutcome stale = write(second, package("through second"));
  EXPECT_FALSE(stale.ok);
  EXPECT_EQ(stale.error, kChanged);
  EXPECT_EQ(snapshot(docs_), before);
  EXPECT_EQ(read_file(file), package("through first"));
  // The backup still holds the content from before the first write; the refused write did not
  // replace it.
  EXPECT_EQ(read_file(docs_ / "Shared.owrite.bak"), package("original"));

  // The first token still follows its own writes; reopening gives a fresh one.
  EXPECT_TRUE(write(first, package("again")).ok);
  // A fresh open_token records the content as it is now, so it is accepted where the stale second
  // token was not.
  EXPECT_TRUE(write(open_token(file), package("reopened")).ok);
}

TEST_F(ProjectWriteTest, ReplacedFilesKeepTheirPermissionsAndOnlyProjectsGetABackup) {
  const fs::path project = docs_ / "Essay.OWRITE";
  const fs::path export_file = docs_ / "Essay.html";
  write_file(project, package("v0"));
  write_file(export_file, "<p>old</p>");
  // Modes unlike those of a newly created file, so keeping them can be told apart from making the
  // file afresh.
  fs::permissions(project, fs::perms(0640));
  fs::permissions(export_file, fs::perms(0604));

  ASSERT_TRUE(write(open_token(project), package("v1")).ok);
  ASSERT_TRUE(write(save_token(export_file, "html"), "<p>new</p>").ok);

  EXPECT_EQ(read_file(export_file), "<p>new</p>");
  EXPECT_EQ(read_file(docs_ / "Essay.OWRITE.bak"), package("v0"));
  // Exactly three names: the export got no .bak, and no temporary file was left behind.
  EXPECT_EQ(names_in(docs_), (std::set<std::string>{"Essay.OWRITE", "Essay.OWRITE.bak", "Essay.html"}));
  EXPECT_EQ(fs::status(project).permissions(), fs::perms(0640));
  // The backup carries the project's mode as well.
  EXPECT_EQ(fs::status(docs_ / "Essay.OWRITE.bak").permissions(), fs::perms(0640));
  EXPECT_EQ(fs::status(export_file).permissions(), fs::perms(0604));

  // A new file gets the usual permissions of new files.
  const mode_t mask = umask(0022);
  umask(mask);
  ASSERT_TRUE(write(save_token(docs_ / "Fresh.txt", "txt"), "text").ok);
  EXPECT_EQ(fs::status(docs_ / "Fresh.txt").permissions(), fs::perms(0666 & ~mask));
}

TEST_F(ProjectWriteTest, AnEmptyFileIsWrittenAndVerifiedLikeAnyOther) {
  const fs::path file = docs_ / "notes.txt";
  const std::string token = save_token(file, "txt");
  // An empty body is accepted, and the file exists with size zero.
  ASSERT_TRUE(write(token, "").ok);
  EXPECT_EQ(fs::file_size(file), 0u);
  // The same token writes again, so a token follows its own writes even when the previous content
  // was empty.
  ASSERT_TRUE(write(token, "now with text").ok);
  EXPECT_EQ(read_file(file), "now with text");
}

}  // namespace
}  // namespace orlix::test
