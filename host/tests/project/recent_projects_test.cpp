// The recent-documents list: reading what is stored, recording paths under
// the recent-list lock, and the file's exact form.
#include <thread>

#include "project_test_host.h"

namespace orlix::test {
namespace {

using RecentProjects = ProjectHostTest;

TEST_F(RecentProjects, ReadsWhatIsStoredAndRefusesWhatIsNotAList) {
  // With no settings file the list is empty, and reading creates nothing.
  EXPECT_EQ(ok("list_recent_projects"), Json::array());
  EXPECT_FALSE(fs::exists(host_.paths.config_home)) << "reading must not create the application folder";

  Json twelve = Json::array();
  for (int i = 0; i < 12; ++i) twelve.push_back("/p/" + std::to_string(i) + ".owrite");
  Json first_ten = twelve;
  // Erasing index 10 twice drops the eleventh path and then the twelfth, leaving the ten paths a
  // twelve-path file is expected to come back as.
  first_ten.erase(10);
  first_ten.erase(10);

  const struct {
    const char* name;
    std::string stored;
    bool ok;
    Json expected;  // the list, or the message
  } cases[] = {
      {"empty object", "{}", true, Json::array()},
      {"other members only", R"({"open": ["/x.owrite"]})", true, Json::array()},
      {"twelve paths", Json{{"paths", twelve}}.dump(), true, first_ten},
      {"paths not a list", R"({"paths": "/x.owrite"})", false, "type must be array, but is string"},
      {"a path that is no text", R"({"paths": ["/x.owrite", 7]})", false, "type must be string, but is number"},
      {"a list instead of an object", R"(["/x.owrite"])", false, "Expected a JSON object for settings."},
      {"too large", R"({"paths": [], "pad": ")" + std::string(262'145, 'x') + "\"}", false,
       "The settings file is too large."},
  };
  // The folder is made only after the first check, so that check still sees it absent; from here
  // on write_file has a folder to write the stored text into.
  fs::create_directories(host_.paths.app_folder);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(recent_file(), c.stored);
    const CallOutcome listed = call("list_recent_projects");
    EXPECT_EQ(listed.ok, c.ok) << listed.error;
    // On success the listed paths are compared, and on failure the message, each against the one
    // expected Json.
    EXPECT_EQ(c.ok ? listed.result : Json(listed.error), c.expected);
  }

  // The text is 11 characters long, so the parser fails at column 12, just past its end. Only the
  // start of the message is checked.
  write_file(recent_file(), "{\"paths\": [");
  const std::string broken = failure("list_recent_projects");
  EXPECT_EQ(broken.rfind("parse error at line 1, column 12", 0), 0u) << broken;
}

TEST_F(RecentProjects, RecordingWritesTheSortedIndentedFileAndRefusesUnknownTokensAndBrokenLists) {
  // An unknown token is refused before anything is written, so the application folder still does
  // not exist.
  EXPECT_EQ(failure("record_recent_project", {{"token", "no-such-token"}}), "Choose a project in the file dialog first.");
  EXPECT_FALSE(fs::exists(host_.paths.config_home));

  const std::string first = save_token(docs_ / "A.owrite");
  const std::string second = save_token(docs_ / "B \"quoted\".owrite");
  ok("record_recent_project", {{"token", first}});
  ok("record_recent_project", {{"token", second}});
  // The path recorded last comes first. The quotes in the name are escaped, entries are indented
  // by two and four spaces, and the file ends without a newline.
  EXPECT_EQ(read_file(recent_file()), "{\n  \"paths\": [\n    \"" + docs_.string() + "/B \\\"quoted\\\".owrite\",\n    \"" +
                                          docs_.string() + "/A.owrite\"\n  ]\n}");

  write_file(recent_file(), "{\"paths\": 3}");
  // A stored list of the wrong type is not overwritten: the record fails and the file keeps its
  // text.
  EXPECT_EQ(failure("record_recent_project", {{"token", first}}), "type must be array, but is number");
  EXPECT_EQ(read_file(recent_file()), "{\"paths\": 3}");
}

TEST_F(RecentProjects, ConcurrentRecordsLoseNoEntry) {
  std::vector<std::string> tokens;
  for (int i = 0; i < 10; ++i) tokens.push_back(save_token(docs_ / ("p" + std::to_string(i) + ".owrite")));

  // Two callers at once, as the UI thread and a late worker could be; every
  // record reads, changes and writes the file under the recent-list lock.
  std::vector<std::string> failures[2];
  std::thread workers[2];
  for (int w = 0; w < 2; ++w) {
    // Worker 0 records the even-numbered tokens and worker 1 the odd ones, five rounds each: 25
    // calls per worker and 50 in all.
    workers[w] = std::thread([&, w] {
      for (int round = 0; round < 5; ++round) {
        for (int i = w; i < 10; i += 2) {
          CallOutcome recorded = call("record_recent_project", {{"token", tokens[static_cast<std::size_t>(i)]}});
          if (!recorded.ok) failures[w].push_back(recorded.error);
        }
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  // Errors are collected per worker and checked only after join, since each vector is touched by
  // one thread alone.
  EXPECT_TRUE(failures[0].empty() && failures[1].empty());

  const Json listed = ok("list_recent_projects");
  std::set<std::string> paths;
  for (const Json& path : listed) paths.insert(path.get<std::string>());
  // Ten distinct paths show that no read-change-write overwrote another caller's entry.
  EXPECT_EQ(paths.size(), 10u) << listed.dump();
}

}  // namespace
}  // namespace orlix::test
