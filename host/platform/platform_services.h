// What the host needs from the window system: the way back to the UI thread,
// labelled windows, events to pages, the clipboard and the system opener.
// The GTK implementation is GtkPlatform; tests may provide their own.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace orlix {

// Both parts of the clipboard as text; a part that cannot be read is "".
struct ClipboardContent {
  std::string html;
  std::string text;
};

// Functions returning std::optional<std::string> give the failure's message
// text, or nothing on success.
class PlatformServices {
 public:
  virtual ~PlatformServices() = default;

  // Runs fn later on the UI thread. Safe from any thread; the one path by
  // which work started elsewhere returns to the UI thread.
  virtual void post_to_ui(std::function<void()> fn) = 0;
  virtual bool on_ui_thread() const = 0;

  // Windows, by label. UI thread only.
  virtual std::optional<std::string> set_window_title(const std::string& label,
                                                      const std::string& title) = 0;
  // An ordinary close request, as if the user had asked; the close guard sees it.
  virtual std::optional<std::string> close_window(const std::string& label) = 0;
  virtual std::optional<std::string> toggle_maximize(const std::string& label) = 0;
  // Delivers an event to the page of the labelled window. Null payload for none.
  virtual void emit_event(const std::string& label, const std::string& event,
                          const nlohmann::json& payload) = 0;

  // Clipboard reads wait for the window system and must not be called on the
  // UI thread; writes run on the UI thread.
  virtual ClipboardContent read_clipboard() = 0;
  virtual std::string read_clipboard_text() = 0;
  virtual std::optional<std::string> write_clipboard_text(const std::string& text) = 0;
  // Offers html as "text/html"; alt_text, when given, as plain text too.
  virtual std::optional<std::string> write_clipboard_html(
      const std::string& html, const std::optional<std::string>& alt_text) = 0;

  // Opens an address with the system's default handler. Any thread.
  virtual std::optional<std::string> open_url(const std::string& url) = 0;
};

}  // namespace orlix
