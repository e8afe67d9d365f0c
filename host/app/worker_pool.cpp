// A small fixed pool of threads for worker commands.
#include "app/worker_pool.h"

#include <stdexcept>
#include <utility>

namespace orlix {

WorkerPool::WorkerPool(std::size_t threads) {
  // Zero threads would leave every submitted task queued forever.
  if (threads == 0) throw std::invalid_argument("A worker pool needs at least one thread.");
  threads_.reserve(threads);
  // Each thread enters run() as soon as it is created.
  for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { run(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    // Set under the lock so a waiting thread cannot miss it between checking its predicate and
    // sleeping.
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void WorkerPool::submit(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    // Tasks submitted after shutdown begins are rejected with logic_error.
    if (stopping_) throw std::logic_error("The worker pool is shutting down.");
    queue_.push_back(std::move(task));
  }
  wake_.notify_one();
}

std::size_t WorkerPool::pending() const {
  std::lock_guard<std::mutex> hold(mutex_);
  // Counts running tasks too, so it reaches 0 only when nothing is queued or executing.
  return queue_.size() + running_;
}

void WorkerPool::run() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock<std::mutex> hold(mutex_);
      // The predicate covers spurious wake-ups; a thread exits only when stopping and the queue is
      // empty, so the destructor lets queued tasks drain first.
      wake_.wait(hold, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping and drained
      task = std::move(queue_.front());
      queue_.pop_front();
      ++running_;
    }
    try {
      // Runs outside the lock so other threads can take tasks meanwhile.
      task();
    } catch (...) {
    }
    std::lock_guard<std::mutex> hold(mutex_);
    --running_;
  }
}

}  // namespace orlix
