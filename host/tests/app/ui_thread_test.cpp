// Worker threads borrowing the UI thread: results and failures come back to
// the waiting worker, and the UI thread may not wait for itself.
#include <stdexcept>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "app/ui_thread.h"
#include "support/fake_platform.h"

namespace orlix {
namespace {

TEST(UiThreadTest, WorkersGetResultsComputedOnTheUiThread) {
  test::FakePlatform platform;
  const std::thread::id ui = std::this_thread::get_id();
  std::thread::id ran_on;
  int value = 0;
  std::string failure;
  bool done = false;
  std::thread worker([&] {
    value = run_on_ui(platform, [&] {
      ran_on = std::this_thread::get_id();
      return 41 + 1;
    });
    try {
      run_on_ui(platform, []() -> int { throw std::runtime_error("dialog failed"); });
    } catch (const std::runtime_error& error) {
      failure = error.what();
    }
    // An answer that arrives from a later UI callback, given only once.
    value += await_on_ui<int>(platform, [&](std::function<void(int)> answer) {
      platform.post_to_ui([answer] {
        answer(100);
        answer(7);
      });
    });
    done = true;
  });
  platform.run_posted_until([&] { return done; });
  worker.join();
  EXPECT_EQ(ran_on, ui);
  EXPECT_EQ(value, 142);
  EXPECT_EQ(failure, "dialog failed");
}

TEST(UiThreadTest, OnTheUiThreadRunsDirectlyButCannotAwait) {
  test::FakePlatform platform;
  EXPECT_EQ(run_on_ui(platform, [] { return std::string("direct"); }), "direct");
  EXPECT_THROW(await_on_ui<int>(platform, [](std::function<void(int)> answer) { answer(1); }),
               std::logic_error);
  EXPECT_EQ(platform.run_posted(), 0);
}

}  // namespace
}  // namespace orlix
