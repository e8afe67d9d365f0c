// preferences_read and preferences_write on settings.json in a temporary
// application folder: absent file, bounds on both sides, the object rule,
// the exact written form and the atomic replace.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "app/command_table.h"
#include "app/host_context.h"
#include "preferences/preferences_commands.h"
#include "support/temp_dir.h"

namespace orlix::test {
namespace {

namespace fs = std::filesystem;

// Reads the whole file in binary mode, so line feeds compare exactly; it throws when the file
// cannot be opened.
std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_file(const fs::path& file, const std::string& bytes) {
  // trunc discards the earlier contents. The stream state is checked after the write, so a failed
  // write throws.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// {"k": "xxx…"} whose two-space form is exactly `size` bytes.
Json settings_of_size(std::size_t size) {
  // frame is the byte length of {"k": ""} in the two-space form, and the x run fills the rest.
  // Example: that form is 13 bytes, so size 262144 gives 262131 x characters. size must be at
  // least frame, because the subtraction is unsigned.
  const std::size_t frame = Json{{"k", ""}}.dump(2).size();
  return Json{{"k", std::string(size - frame, 'x')}};
}

class Preferences : public ::testing::Test {
 protected:
  // table_ starts from the host command declarations, and the preferences commands are registered
  // onto it.
  Preferences() : table_(declare_host_commands()) {
    // Both paths lie inside the test's temporary folder. Neither is created here, so each test
    // starts without an application folder.
    host_.paths.config_home = temp_.path() / "config";
    host_.paths.app_folder = host_.paths.config_home / "app.orlix.write";
    register_preferences_commands(table_);
  }

  fs::path settings_file() const { return host_.paths.app_folder / "settings.json"; }
  // Both helpers call from the "main" window label.
  CallOutcome read() { return table_.call("preferences_read", Json::object(), CallContext{"main", host_}); }
  CallOutcome write(const Json& settings) {
    return table_.call("preferences_write", {{"settings", settings}}, CallContext{"main", host_});
  }

  TempDir temp_;
  HostContext host_;
  CommandTable table_;
};

TEST_F(Preferences, WithoutAFileReadGivesNullAndCreatesNothing) {
  const CallOutcome outcome = read();
  ASSERT_TRUE(outcome.ok) << outcome.error;
  EXPECT_EQ(outcome.result, nullptr);
  // Even config_home must not exist afterwards, so a read creates no folders.
  EXPECT_FALSE(fs::exists(host_.paths.config_home));
}

TEST_F(Preferences, WritesSortedTwoSpaceJsonWithoutFinalLineFeedAndReadsItBack) {
  // The keys are given out of order and include an upper-case key and an underscore key. The
  // expected text puts "Zeta" and "_x" before the lower-case keys, which matches sorting by byte
  // value.
  const Json settings = Json::parse(R"({"ui": {"scale": 125, "language": "hr"}, "Zeta": [1, {"b": true, "a": null}],
                                        "user": {"name": "Ana Horvat \u010c"}, "_x": 1.5})");
  const CallOutcome written = write(settings);
  ASSERT_TRUE(written.ok) << written.error;
  EXPECT_EQ(written.result, nullptr);
  EXPECT_EQ(read_file(settings_file()),
            "{\n"
            "  \"Zeta\": [\n"
            "    1,\n"
            "    {\n"
            "      \"a\": null,\n"
            "      \"b\": true\n"
            "    }\n"
            "  ],\n"
            "  \"_x\": 1.5,\n"
            "  \"ui\": {\n"
            "    \"language\": \"hr\",\n"
            "    \"scale\": 125\n"
            "  },\n"
            "  \"user\": {\n"
            "    \"name\": \"Ana Horvat \xC4\x8C\"\n"
            "  }\n"
            "}");
  EXPECT_EQ(read().result, settings);
  // Expects the file to be readable and writable only by its owner, and the folder to be
  // owner-only.
  EXPECT_EQ(fs::status(settings_file()).permissions(), fs::perms(0600));
  EXPECT_EQ(fs::status(host_.paths.app_folder).permissions(), fs::perms(0700));
  // Only settings.json is present, so a successful write leaves no temporary file.
  EXPECT_EQ(names_in(host_.paths.app_folder), std::set<std::string>{"settings.json"});
}

TEST_F(Preferences, RefusedWritesLeaveTheFileAsItWas) {
  // A first valid write makes a baseline file that each refused write must leave byte-for-byte
  // unchanged.
  ASSERT_TRUE(write({{"ui", {{"scale", 100}}}}).ok);
  const std::string before = read_file(settings_file());

  // The size case is one byte over 262,144 bytes in written form; the write after the loop checks
  // exactly the bound.
  const struct {
    const char* name;
    Json settings;
    std::string expected;
  } cases[] = {
      {"a list", Json::array({1, 2}), "Expected a JSON object for settings."},
      {"a text", "settings", "Expected a JSON object for settings."},
      {"null", nullptr, "Expected a JSON object for settings."},
      {"one byte too large", settings_of_size(262'145), "The settings are too large."},
  };
  // SCOPED_TRACE adds the case name to every failure reported inside this loop iteration.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CallOutcome outcome = write(c.settings);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error, c.expected);
    EXPECT_EQ(read_file(settings_file()), before);
  }

  // Exactly at the bound the settings are written and read back.
  ASSERT_TRUE(write(settings_of_size(262'144)).ok);
  // The file size equals the two-space form's length, so the bound applies to the bytes written.
  EXPECT_EQ(fs::file_size(settings_file()), 262'144u);
  EXPECT_EQ(read().result, settings_of_size(262'144));
}

TEST_F(Preferences, ReadRefusesFilesThatAreTooLargeOrNoJsonObject) {
  // The folder is made directly, and each case writes its stored bytes itself, bypassing
  // preferences_write.
  fs::create_directories(host_.paths.app_folder);
  // An empty expected string means the read must succeed. Failing cases compare only a prefix of
  // the error, because the parse message may go on after the position.
  const struct {
    const char* name;
    std::string stored;
    std::string expected;  // "" when the read must succeed
  } cases[] = {
      {"262,144 bytes of valid JSON", settings_of_size(262'144).dump(2), ""},
      {"262,145 bytes", settings_of_size(262'145).dump(2), "The settings file is too large."},
      {"a list", "[]", "Expected a JSON object for settings."},
      {"a number", "42", "Expected a JSON object for settings."},
      {"broken JSON", "{\"ui\": ", "parse error at line 1, column 8"},
      {"not UTF-8", "{\"k\": \"\xff\"}", "parse error at line 1, column 8"},
      {"empty", "", "parse error at line 1, column 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(settings_file(), c.stored);
    const CallOutcome outcome = read();
    if (c.expected.empty()) {
      EXPECT_TRUE(outcome.ok) << outcome.error;
      // A successful read must give the same value as parsing the stored text.
      EXPECT_EQ(outcome.result, Json::parse(c.stored));
    } else {
      EXPECT_FALSE(outcome.ok);
      EXPECT_EQ(outcome.error.substr(0, c.expected.size()), c.expected) << outcome.error;
    }
  }
}

TEST_F(Preferences, AWriteReplacesTheFileWholeInsteadOfRewritingItInPlace) {
  ASSERT_TRUE(write({{"version", "old"}}).ok);
  // A second name for the old file: an in-place rewrite would change it too.
  const fs::path old_view = temp_.path() / "old-view.json";
  // The hard link shares the file's data. If the write truncated and rewrote the same file,
  // old_view would show the new contents.
  fs::create_hard_link(settings_file(), old_view);

  // The new contents are far longer than the old ones, so an in-place rewrite could not leave the
  // old text intact.
  ASSERT_TRUE(write({{"version", "new"}, {"extra", std::string(4096, 'n')}}).ok);
  EXPECT_EQ(read_file(old_view), "{\n  \"version\": \"old\"\n}");
  EXPECT_EQ(Json::parse(read_file(settings_file()))["version"], "new");
  EXPECT_EQ(names_in(host_.paths.app_folder), std::set<std::string>{"settings.json"});
}

TEST_F(Preferences, WithoutAnApplicationFolderBothCommandsSayUnknownPath) {
  // With app_folder empty, both commands must report the same "unknown path" error.
  host_.paths.app_folder.clear();
  EXPECT_EQ(read().error, "unknown path");
  EXPECT_EQ(write(Json::object()).error, "unknown path");
}

TEST_F(Preferences, AFolderInTheWayFailsTheWriteAndLeavesNoTemporaryFile) {
  // A directory with an entry in it occupies the settings path, so replacing it fails; the error
  // text ends with the system's message.
  fs::create_directories(settings_file() / "occupied");
  const CallOutcome outcome = write(Json::object());
  EXPECT_EQ(outcome.error, "failed to persist temporary file: Is a directory");
  // Only the blocking directory is left, so the temporary file was removed after the failure.
  EXPECT_EQ(names_in(host_.paths.app_folder), std::set<std::string>{"settings.json"});
}

}  // namespace
}  // namespace orlix::test
