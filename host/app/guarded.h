// A value behind its own lock. A holder that fails unexpectedly (any exception
// other than CommandError, which is an ordinary answer to the editor) poisons
// the lock; every later use fails with the message the editor shows.
#pragma once

#include <mutex>
#include <type_traits>
#include <utility>

#include "app/command_table.h"

namespace orlix {

struct Empty {};

inline constexpr const char* kPoisonedLock = "poisoned lock: another task failed inside";

template <typename T>
class Guarded {
 public:
  Guarded() = default;
  explicit Guarded(T value) : value_(std::move(value)) {}
  Guarded(const Guarded&) = delete;
  Guarded& operator=(const Guarded&) = delete;

  // Runs fn(T&) with the lock held and returns its result.
  template <typename Fn>
  auto with(Fn&& fn) -> decltype(fn(std::declval<T&>())) {
    std::lock_guard<std::mutex> hold(mutex_);
    if (poisoned_) throw CommandError(kPoisonedLock);
    try {
      return fn(value_);
    } catch (const CommandError&) {
      throw;
    } catch (...) {
      poisoned_ = true;
      throw;
    }
  }

  bool poisoned() {
    std::lock_guard<std::mutex> hold(mutex_);
    return poisoned_;
  }

 private:
  std::mutex mutex_;
  bool poisoned_ = false;
  T value_{};
};

}  // namespace orlix
