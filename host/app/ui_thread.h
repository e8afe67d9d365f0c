// Helpers for worker-thread handlers that need the UI thread: start work
// there and wait for its result. They rely only on post_to_ui.
#pragma once

#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "platform/platform_services.h"

namespace orlix {

// Runs start(done) on the UI thread and blocks until done(value) is called
// there (immediately or from a later callback). Must not be called on the UI
// thread, which would wait for itself. An exception thrown by start is
// rethrown to the waiting caller.
template <typename T>
T await_on_ui(PlatformServices& platform,
              std::function<void(std::function<void(T)> done)> start) {
  if (platform.on_ui_thread()) {
    throw std::logic_error("await_on_ui called on the UI thread");
  }
  auto promise = std::make_shared<std::promise<T>>();
  auto settled = std::make_shared<bool>(false);  // touched only on the UI thread
  std::future<T> result = promise->get_future();
  platform.post_to_ui([promise, settled, start = std::move(start)]() {
    auto done = [promise, settled](T value) {
      if (*settled) return;
      *settled = true;
      promise->set_value(std::move(value));
    };
    try {
      start(done);
    } catch (...) {
      if (!*settled) {
        *settled = true;
        promise->set_exception(std::current_exception());
      }
    }
  });
  return result.get();
}

// Runs fn() on the UI thread and returns its result (runs it directly when
// already there).
template <typename Fn>
auto run_on_ui(PlatformServices& platform, Fn fn) -> decltype(fn()) {
  using R = decltype(fn());
  static_assert(!std::is_void<R>::value, "run_on_ui needs a function that returns a value");
  if (platform.on_ui_thread()) return fn();
  return await_on_ui<R>(platform, [fn = std::move(fn)](std::function<void(R)> done) {
    done(fn());
  });
}

}  // namespace orlix
