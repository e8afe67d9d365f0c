// PlatformServices without a window system, for tests.
#include "support/fake_platform.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <utility>

#include "app/ui_thread.h"

namespace orlix::test {

// Takes one item at a time under the lock and runs it with the lock released, so posted work can
// call post_to_ui without deadlocking. Work posted while running is picked up in the same call.
int FakePlatform::run_posted() {
  int ran = 0;
  for (;;) {
    std::function<void()> next;
    {
      std::lock_guard<std::mutex> hold(mutex_);
      if (posted_.empty()) return ran;
      next = std::move(posted_.front());
      posted_.pop_front();
    }
    next();
    ++ran;
  }
}

// Polls rather than waits. It sleeps 1 ms only when a pass ran nothing, and throws once 30 seconds
// pass without `done` holding.
void FakePlatform::run_posted_until(const std::function<bool()>& done) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > give_up) {
      throw std::runtime_error("posted work never completed");
    }
    if (run_posted() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void FakePlatform::post_to_ui(std::function<void()> fn) {
  std::lock_guard<std::mutex> hold(mutex_);
  posted_.push_back(std::move(fn));
}

bool FakePlatform::has_window(const std::string& label) const {
  return std::find(windows.begin(), windows.end(), label) != windows.end();
}

std::optional<std::string> FakePlatform::set_window_title(const std::string& label,
                                                          const std::string& title) {
  // A set title_failure wins even over an unknown label.
  if (title_failure) return title_failure;
  if (!has_window(label)) return "No window is labelled " + label + ".";
  titles[label] = title;
  return std::nullopt;
}

std::optional<std::string> FakePlatform::close_window(const std::string& label) {
  if (!has_window(label)) return "No window is labelled " + label + ".";
  // The label stays in `windows`, so later calls on a closed window still succeed.
  closed.push_back(label);
  return std::nullopt;
}

std::optional<std::string> FakePlatform::toggle_maximize(const std::string& label) {
  if (!has_window(label)) return "No window is labelled " + label + ".";
  maximize_toggles.push_back(label);
  return std::nullopt;
}

void FakePlatform::emit_event(const std::string& label, const std::string& event,
                              const nlohmann::json& payload) {
  events.push_back(Event{label, event, payload});
}

ClipboardContent FakePlatform::read_clipboard() {
  // Like the real platform: the content is fetched on the UI thread.
  return await_on_ui<ClipboardContent>(
      *this, [this](std::function<void(ClipboardContent)> done) { done(clipboard); });
}

std::optional<std::string> FakePlatform::write_clipboard_text(const std::string& text) {
  // Writing plain text clears any HTML, leaving it as an empty string.
  clipboard = ClipboardContent{"", text};
  return std::nullopt;
}

std::optional<std::string> FakePlatform::write_clipboard_html(
    const std::string& html, const std::optional<std::string>& alt_text) {
  // Without alt_text, the text part becomes empty.
  clipboard = ClipboardContent{html, alt_text.value_or("")};
  return std::nullopt;
}

std::optional<std::string> FakePlatform::open_url(const std::string& url) {
  opened.push_back(url);
  return std::nullopt;
}

}  // namespace orlix::test
