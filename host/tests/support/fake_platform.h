// PlatformServices without a window system: records what the host asked for
// and runs posted UI work when the test says so.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform_services.h"

namespace orlix::test {

class FakePlatform : public PlatformServices {
 public:
  struct Event {
    std::string label, name;
    nlohmann::json payload;
  };

  // The thread that constructs it plays the UI thread.
  FakePlatform() : ui_thread_(std::this_thread::get_id()) {}

  // Runs posted work until none is left; returns how many ran.
  int run_posted();
  // Runs posted work until `done` holds (polls; for worker round trips).
  void run_posted_until(const std::function<bool()>& done);

  void post_to_ui(std::function<void()> fn) override;
  bool on_ui_thread() const override { return std::this_thread::get_id() == ui_thread_; }

  std::optional<std::string> set_window_title(const std::string& label,
                                              const std::string& title) override;
  std::optional<std::string> close_window(const std::string& label) override;
  std::optional<std::string> toggle_maximize(const std::string& label) override;
  void emit_event(const std::string& label, const std::string& event,
                  const nlohmann::json& payload) override;
  ClipboardContent read_clipboard() override;
  std::string read_clipboard_text() override { return clipboard.text; }
  std::optional<std::string> write_clipboard_text(const std::string& text) override;
  std::optional<std::string> write_clipboard_html(
      const std::string& html, const std::optional<std::string>& alt_text) override;
  std::optional<std::string> open_url(const std::string& url) override;

  // Labels of existing windows; unknown labels fail like a real platform.
  std::vector<std::string> windows{"main"};
  std::map<std::string, std::string> titles;
  std::vector<std::string> closed;
  std::vector<std::string> maximize_toggles;
  std::vector<Event> events;
  std::vector<std::string> opened;
  ClipboardContent clipboard;
  // Set to make set_window_title fail with this message.
  std::optional<std::string> title_failure;

 private:
  bool has_window(const std::string& label) const;

  std::thread::id ui_thread_;
  std::mutex mutex_;
  std::deque<std::function<void()>> posted_;
};

}  // namespace orlix::test
