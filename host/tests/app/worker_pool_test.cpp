// The worker pool runs tasks off the calling thread, survives a throwing
// task and finishes queued work before it goes away.
#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "app/worker_pool.h"

namespace orlix {
namespace {

TEST(WorkerPoolTest, RunsEveryQueuedTaskOffTheCallerEvenAfterAFailure) {
  std::atomic<int> ran{0};
  std::mutex mutex;
  std::set<std::thread::id> threads;
  {
    WorkerPool pool(3);
    pool.submit([] { throw std::runtime_error("one task fails"); });
    for (int i = 0; i < 50; ++i) {
      pool.submit([&] {
        {
          std::lock_guard<std::mutex> hold(mutex);
          threads.insert(std::this_thread::get_id());
        }
        ++ran;
      });
    }
  }  // the destructor drains the queue
  EXPECT_EQ(ran.load(), 50);
  EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
  EXPECT_LE(threads.size(), 3u);
  EXPECT_THROW(WorkerPool(0), std::invalid_argument);
}

TEST(WorkerPoolTest, CountsTasksUntilTheyEnd) {
  WorkerPool pool(1);
  std::atomic<bool> release{false};
  std::atomic<bool> started{false};
  pool.submit([&] {
    started = true;
    while (!release) std::this_thread::yield();
  });
  pool.submit([] {});
  while (!started) std::this_thread::yield();
  EXPECT_EQ(pool.pending(), 2u);  // one running, one queued
  release = true;
  while (pool.pending() != 0) std::this_thread::yield();
}

}  // namespace
}  // namespace orlix
