// PlatformServices on GTK: the UI thread is the thread that created it and
// runs the GTK main loop; windows are found by their label.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "platform/platform_services.h"

namespace orlix {

struct WindowSpec;  // platform/app_window.h

class GtkPlatform : public PlatformServices {
 public:
  using Opener = std::function<std::optional<std::string>(const std::string& url)>;
  // Makes an app window (run_app installs it while the app runs).
  using WindowFactory = std::function<std::optional<std::string>(const WindowSpec& spec)>;

  // Create on the UI thread after GTK is initialised.
  GtkPlatform();

  // Replaces the system opener (tests record addresses instead).
  void set_opener(Opener opener);
  void set_window_factory(WindowFactory factory);
  // Opens another app window through the factory. UI thread only.
  std::optional<std::string> open_window(const WindowSpec& spec);

  // Registers a window under its label until the window is destroyed.
  void add_window(const std::string& label, GtkWindow* window, WebKitWebView* view);
  GtkWindow* window(const std::string& label) const;
  WebKitWebView* web_view(const std::string& label) const;

  void post_to_ui(std::function<void()> fn) override;
  bool on_ui_thread() const override;

  std::optional<std::string> set_window_title(const std::string& label,
                                              const std::string& title) override;
  std::optional<std::string> close_window(const std::string& label) override;
  std::optional<std::string> toggle_maximize(const std::string& label) override;
  void emit_event(const std::string& label, const std::string& event,
                  const nlohmann::json& payload) override;

  ClipboardContent read_clipboard() override;
  std::string read_clipboard_text() override;
  std::optional<std::string> write_clipboard_text(const std::string& text) override;
  std::optional<std::string> write_clipboard_html(
      const std::string& html, const std::optional<std::string>& alt_text) override;

  std::optional<std::string> open_url(const std::string& url) override;

 private:
  struct Window {
    GtkWindow* window;
    WebKitWebView* view;
  };

  std::thread::id ui_thread_;
  std::map<std::string, Window> windows_;
  Opener opener_;
  WindowFactory window_factory_;
};

}  // namespace orlix
