// The app area's commands on a recording platform: the dirty flag with the
// window title, finish_close and the rich clipboard read.
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/app_commands.h"
#include "app/host_context.h"
#include "support/fake_platform.h"

namespace orlix {
namespace {

class AppCommandsTest : public ::testing::Test {
 protected:
  // The table starts from declare_host_commands because register_app_commands binds handlers to
  // declared names; the errors test in command_table_test shows that bind throws std::logic_error
  // for a name that was never declared.
  AppCommandsTest() : table_(declare_host_commands()) {
    register_app_commands(table_);
    // Handlers reach the fake window system only through this pointer. The headless case at the
    // end of the clipboard test uses a HostContext whose platform was never set.
    host_.platform = &platform_;
  }

  // The label names the calling window. Titles and closes apply to that window, and "main" is
  // known to the fake without being added.
  CallOutcome call(const std::string& name, const Json& args, const std::string& label = "main") {
    return table_.call(name, args, CallContext{label, host_});
  }

  test::FakePlatform platform_;
  HostContext host_;
  CommandTable table_;
};

TEST_F(AppCommandsTest, SetProjectDirtyStoresTheFlagAndTitlesTheCallingWindow) {
  // Adding "print-1" makes it a known window, so the second call below can title it.
  platform_.windows.push_back("print-1");
  EXPECT_TRUE(call("set_project_dirty", {{"dirty", true}, {"title", "Essay * — Orlix Write"}}).ok);
  EXPECT_TRUE(host_.state.dirty.load());
  // A call from another window clears the same flag, because it lives in the one shared host
  // state. The title applies only to the calling window.
  EXPECT_TRUE(call("set_project_dirty", {{"dirty", false}, {"title", "Print"}}, "print-1").ok);
  EXPECT_FALSE(host_.state.dirty.load());
  EXPECT_EQ(platform_.titles["main"], "Essay * — Orlix Write");
  EXPECT_EQ(platform_.titles["print-1"], "Print");
}

TEST_F(AppCommandsTest, SetProjectDirtyKeepsTheFlagWhenTheTitleFails) {
  platform_.title_failure = "The title could not be set.";
  // The platform's failure text becomes the outcome error unchanged.
  CallOutcome outcome = call("set_project_dirty", {{"dirty", true}, {"title", "Essay"}});
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.error, "The title could not be set.");
  EXPECT_TRUE(host_.state.dirty.load());  // stored before the title was tried
}

TEST_F(AppCommandsTest, FinishCloseClearsTheFlagAndClosesTheCallingWindow) {
  host_.state.dirty.store(true);
  EXPECT_TRUE(call("finish_close", Json::object()).ok);
  EXPECT_FALSE(host_.state.dirty.load());
  EXPECT_EQ(platform_.closed, std::vector<std::string>{"main"});

  host_.state.dirty.store(true);
  // For an unknown label the close fails with that window's message, yet the flag below is already
  // cleared.
  CallOutcome unknown = call("finish_close", Json::object(), "vanished");
  EXPECT_EQ(unknown.error, "No window is labelled vanished.");
  EXPECT_FALSE(host_.state.dirty.load());
}

TEST_F(AppCommandsTest, ReadRichClipboardGivesBothPartsAndNeverFails) {
  // The three cases are text without HTML, both parts, and an entirely empty clipboard. Each part
  // is copied through as given.
  const std::vector<ClipboardContent> cases = {
      {"", "only text"},
      {"<b>bold</b>", "bold"},
      {"", ""},
  };
  for (const ClipboardContent& content : cases) {
    platform_.clipboard = content;
    CallOutcome outcome;
    bool done = false;
    std::thread worker([&] {  // a worker command: the platform read needs the UI loop
      outcome = call("read_rich_clipboard", Json::object());
      done = true;
    });
    // This thread acts as the UI loop here. It runs posted work until the worker sets done.
    // Without it, the worker would wait forever for the platform read.
    platform_.run_posted_until([&] { return done; });
    worker.join();
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(outcome.result, Json({{"html", content.html}, {"text", content.text}}));
  }

  HostContext headless;  // no window system at all
  // Even with no platform the read succeeds, with both parts empty.
  CallOutcome outcome = table_.call("read_rich_clipboard", Json::object(), {"main", headless});
  EXPECT_EQ(outcome.result, Json({{"html", ""}, {"text", ""}}));
}

}  // namespace
}  // namespace orlix
