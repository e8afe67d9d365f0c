// A lock whose holder failed answers every later command with the poisoned
// lock message, while ordinary command failures leave it usable.
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "app/command_table.h"
#include "app/guarded.h"
#include "app/host_context.h"

namespace orlix {
namespace {

// The recent list lock runs the body with its Empty state and returns the body's value. A
// CommandError leaves the lock usable. Any other exception poisons it, and after that every later
// call through it fails with the poisoned message.
TEST(GuardedTest, UnexpectedFailureInsideTheLockPoisonsItForLaterCommands) {
  HostContext host;
  CommandTable table;
  table.declare("touch_recent", {{"mode", ArgType::String}}, Runs::UI);
  table.bind("touch_recent", [](const CallContext& call, const Json& args) -> Json {
    const std::string mode = args.at("mode").get<std::string>();
    return call.host.state.recent_list.with([&](Empty&) -> Json {
      if (mode == "refuse") throw CommandError("The recent list is full.");
      if (mode == "crash") throw std::runtime_error("invariant broken");
      return "done";
    });
  });
  auto call = [&](const char* mode) {
    return table.call("touch_recent", {{"mode", mode}}, CallContext{"main", host});
  };

  EXPECT_EQ(call("refuse").error, "The recent list is full.");
  EXPECT_FALSE(host.state.recent_list.poisoned());
  EXPECT_EQ(call("ok").result, "done");

  EXPECT_EQ(call("crash").error, "touch_recent failed: invariant broken");
  EXPECT_TRUE(host.state.recent_list.poisoned());
  for (const char* mode : {"ok", "refuse", "crash"}) {
    // Even "refuse" and "crash" now give the poisoned message, not their own errors.
    CallOutcome later = call(mode);
    EXPECT_FALSE(later.ok);
    EXPECT_EQ(later.error, "poisoned lock: another task failed inside");
  }
  // Other locks are unaffected.
  EXPECT_EQ(host.state.write_lock.with([](Empty&) { return 1; }), 1);
}

}  // namespace
}  // namespace orlix
