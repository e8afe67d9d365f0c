// Routing page requests: refusals are answered at once, UI entries run on
// the calling (UI) thread, worker entries off it, and every reply comes back
// through post_to_ui exactly once.
#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/app_commands.h"
#include "app/dispatcher.h"
#include "app/host_context.h"
#include "app/shell_services.h"
#include "support/fake_platform.h"

namespace orlix {
namespace {

// The fixture wires the real app handlers, the shell services, and a two-thread pool through a
// FakePlatform. It rebinds nothing but launch_project, which records the thread it ran on.
class DispatcherTest : public ::testing::Test {
 protected:
  DispatcherTest() : commands_(declare_host_commands()), services_(shell_services()) {
    register_app_commands(commands_);
    // A worker command that reports which thread it ran on.
    commands_.bind("launch_project", [this](const CallContext&, const Json&) -> Json {
      worker_thread_ = std::this_thread::get_id();
      return "from worker";
    });
    // The Dispatcher is built later, in dispatcher(), so by then this platform is already set. The
    // DispatcherSetup test shows that the constructor throws without one.
    host_.platform = &platform_;
  }

  // Dispatches one message and collects the replies it produces.
  void send(const std::string& message, const std::string& label = "main") {
    // The reply callback checks that it runs on the UI thread, and it keeps each reply parsed so
    // the tests can compare JSON values.
    dispatcher().dispatch(label, message, [this](const std::string& reply) {
      EXPECT_TRUE(platform_.on_ui_thread()) << "reply off the UI thread";
      replies_.push_back(Json::parse(reply));
    });
  }

  Dispatcher& dispatcher() {
    if (!dispatcher_) dispatcher_ = std::make_unique<Dispatcher>(commands_, services_, host_, pool_);
    return *dispatcher_;
  }

  test::FakePlatform platform_;
  HostContext host_;
  CommandTable commands_;
  CommandTable services_;
  // Members are destroyed in reverse order, so dispatcher_ goes before pool_, the tables and host_
  // that it was built on.
  WorkerPool pool_{2};
  std::unique_ptr<Dispatcher> dispatcher_;
  std::vector<Json> replies_;
  std::thread::id worker_thread_;
};

TEST_F(DispatcherTest, RefusalsAreAnsweredImmediately) {
  struct Case {
    const char* message;
    const char* error;
  };
  // Unparsable text and non-objects are malformed. A request with neither name key, or with both,
  // has no command name. A service name sent as "cmd" and a command name sent as "service" are
  // unknown, so each channel has its own table. Argument and availability refusals come from the
  // table itself.
  const Case cases[] = {
      {"not json", "The host received a malformed request."},
      {"[1,2]", "The host received a malformed request."},
      {R"({"args":{}})", "The host received a request without a command name."},
      {R"({"cmd":"finish_close","service":"clipboard.readText"})",
       "The host received a request without a command name."},
      {R"({"cmd":5})", "The command name must be a string."},
      {R"({"cmd":"no_such"})", "Unknown host command: no_such"},
      {R"({"cmd":"opener.openUrl","args":{"url":"https://example.org"}})",
       "Unknown host command: opener.openUrl"},
      {R"({"service":"set_project_dirty","args":{"dirty":true,"title":"x"}})",
       "Unknown shell service: set_project_dirty"},
      {R"({"cmd":"set_project_dirty","args":{"dirty":1,"title":"x"}})",
       "set_project_dirty: argument \"dirty\" must be a boolean"},
      {R"({"cmd":"read_rich_clipboard","args":[]})", "read_rich_clipboard: arguments must be an object"},
      {R"({"cmd":"pick_project","args":{}})", "pick_project is not available in this version."},
      {R"({"service":"opener.openUrl","args":{}})", "opener.openUrl: argument \"url\" is missing"},
  };
  for (const Case& c : cases) {
    replies_.clear();
    send(c.message);
    // Each refusal produces exactly one reply within send itself.
    ASSERT_EQ(replies_.size(), 1u) << c.message;
    EXPECT_EQ(replies_[0], Json({{"ok", false}, {"error", c.error}})) << c.message;
  }
  EXPECT_EQ(platform_.run_posted(), 0);  // nothing went through the pool
  // The refused set_project_dirty call never stored the flag.
  EXPECT_FALSE(host_.state.dirty.load());
}

TEST_F(DispatcherTest, UiCommandsAnswerAtOnceOnTheCallingThread) {
  // A UI command runs inside dispatch, so its reply arrives before send returns. The handler's
  // null result becomes the value.
  send(R"({"cmd":"set_project_dirty","args":{"dirty":true,"title":"Essay * — Orlix Write"}})");
  ASSERT_EQ(replies_.size(), 1u);
  EXPECT_EQ(replies_[0], Json({{"ok", true}, {"value", nullptr}}));
  EXPECT_TRUE(host_.state.dirty.load());
  EXPECT_EQ(platform_.titles["main"], "Essay * — Orlix Write");
}

TEST_F(DispatcherTest, WorkerCommandsRunOffTheUiThreadAndReplyThroughPostToUi) {
  platform_.clipboard = ClipboardContent{"", "plain words"};
  send(R"({"cmd":"launch_project"})");
  // A null "args" is accepted here as an empty object, as in the bridge protocol test.
  send(R"({"cmd":"read_rich_clipboard","args":null})");
  send(R"({"service":"clipboard.readText","args":{}})");
  EXPECT_TRUE(replies_.empty());  // nothing answers before the UI loop turns
  // All three entries need the UI loop turned: one for the clipboard read, and all three to
  // deliver their replies through post_to_ui.
  platform_.run_posted_until([this] { return replies_.size() == 3; });

  EXPECT_NE(worker_thread_, std::thread::id());
  EXPECT_NE(worker_thread_, std::this_thread::get_id());
  std::vector<Json> expected = {
      {{"ok", true}, {"value", "from worker"}},
      {{"ok", true}, {"value", {{"html", ""}, {"text", "plain words"}}}},
      {{"ok", true}, {"value", "plain words"}},
  };
  for (const Json& want : expected) {
    // The replies are searched rather than compared in order, because two pool threads may finish
    // in either order.
    EXPECT_NE(std::find(replies_.begin(), replies_.end(), want), replies_.end()) << want;
  }
  EXPECT_EQ(platform_.run_posted(), 0);  // exactly one reply each
}

TEST_F(DispatcherTest, ServicesActOnTheCallingWindow) {
  platform_.windows.push_back("print-1");
  // Services act on the calling window. An unknown label gets the window error instead of acting
  // elsewhere.
  send(R"({"service":"window.toggleMaximize"})", "print-1");
  send(R"({"service":"window.toggleMaximize"})", "gone");
  ASSERT_EQ(replies_.size(), 2u);
  EXPECT_EQ(replies_[0], Json({{"ok", true}, {"value", nullptr}}));
  EXPECT_EQ(replies_[1], Json({{"ok", false}, {"error", "No window is labelled gone."}}));
  // Only the known window was toggled. The failed call toggled nothing.
  EXPECT_EQ(platform_.maximize_toggles, std::vector<std::string>{"print-1"});
}

TEST(DispatcherSetup, NeedsThePlatform) {
  HostContext host;
  CommandTable commands = declare_host_commands();
  CommandTable services = shell_services();
  WorkerPool pool(1);
  // A Dispatcher given a HostContext without a platform refuses to be built.
  EXPECT_THROW(Dispatcher(commands, services, host, pool), std::invalid_argument);
}

}  // namespace
}  // namespace orlix
