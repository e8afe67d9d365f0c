// PlatformServices on GTK.
#include "platform/gtk_platform.h"

#include <memory>
#include <utility>

#include "app/ui_thread.h"
#include "app/url_policy.h"
#include "platform/gtk_clipboard.h"
#include "platform/system_opener.h"

namespace orlix {

namespace {

// Shared failure text for set_window_title, close_window and toggle_maximize when no window is
// registered under the label.
std::string no_window(const std::string& label) { return "No window is labelled " + label + "."; }

// Completion callback for emit_event's script; emit_event has already returned by then, so a
// failure can only be logged, and the returned JSCValue is released.
void log_script_failure(GObject* view, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (value != nullptr) g_object_unref(value);
  if (error != nullptr) {
    g_warning("Delivering a host event failed: %s", error->message);
    g_error_free(error);
  }
}

}  // namespace

// The id of the constructing thread becomes the UI thread that on_ui_thread compares against; the
// opener starts as open_with_system until set_opener replaces it.
GtkPlatform::GtkPlatform() : ui_thread_(std::this_thread::get_id()), opener_(open_with_system) {}

void GtkPlatform::set_opener(Opener opener) { opener_ = std::move(opener); }

void GtkPlatform::set_window_factory(WindowFactory factory) { window_factory_ = std::move(factory); }

std::optional<std::string> GtkPlatform::open_window(const WindowSpec& spec) {
  // A returned string means failure, so with no factory installed the caller receives this
  // message.
  if (!window_factory_) return std::string("No window can be opened while the app is not running.");
  return window_factory_(spec);
}

void GtkPlatform::add_window(const std::string& label, GtkWindow* window, WebKitWebView* view) {
  // operator[] makes a second registration under the same label replace the earlier entry.
  windows_[label] = Window{window, view};
  struct Forget {
    GtkPlatform* platform;
    std::string label;
    GtkWindow* window;
  };
  // The record is heap-owned by the signal connection, and the destroy-notify below deletes it
  // when the handler is disconnected.
  auto* forget = new Forget{this, label, window};
  g_signal_connect_data(
      window, "destroy",
      G_CALLBACK(+[](GtkWidget*, gpointer data) {
        auto* f = static_cast<Forget*>(data);
        auto found = f->platform->windows_.find(f->label);
        // The pointer check keeps a destroyed window from erasing a newer window that has since
        // been registered under the same label.
        if (found != f->platform->windows_.end() && found->second.window == f->window) {
          f->platform->windows_.erase(found);
        }
      }),
      forget, +[](gpointer data, GClosure*) { delete static_cast<Forget*>(data); },
      static_cast<GConnectFlags>(0));
}

GtkWindow* GtkPlatform::window(const std::string& label) const {
  auto found = windows_.find(label);
  return found == windows_.end() ? nullptr : found->second.window;
}

WebKitWebView* GtkPlatform::web_view(const std::string& label) const {
  auto found = windows_.find(label);
  return found == windows_.end() ? nullptr : found->second.view;
}

void GtkPlatform::post_to_ui(std::function<void()> fn) {
  // The task is moved to the heap so it outlives this call; the idle source runs it on the main
  // loop, and the destroy-notify frees it afterwards.
  auto* task = new std::function<void()>(std::move(fn));
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      +[](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        // Removing the source makes each posted task run exactly once.
        return G_SOURCE_REMOVE;
      },
      task, +[](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

bool GtkPlatform::on_ui_thread() const { return std::this_thread::get_id() == ui_thread_; }

std::optional<std::string> GtkPlatform::set_window_title(const std::string& label,
                                                         const std::string& title) {
  GtkWindow* target = window(label);
  if (target == nullptr) return no_window(label);
  // GTK titles must be UTF-8, so invalid bytes are reported as a failure instead of being passed
  // on.
  if (!g_utf8_validate(title.data(), static_cast<gssize>(title.size()), nullptr)) {
    return std::string("The window title is not valid text.");
  }
  gtk_window_set_title(target, title.c_str());
  return std::nullopt;
}

std::optional<std::string> GtkPlatform::close_window(const std::string& label) {
  GtkWindow* target = window(label);
  if (target == nullptr) return no_window(label);
  // A close request rather than a destroy, so handlers that veto closing still get their say.
  gtk_window_close(target);
  return std::nullopt;
}

std::optional<std::string> GtkPlatform::toggle_maximize(const std::string& label) {
  GtkWindow* target = window(label);
  if (target == nullptr) return no_window(label);
  if (gtk_window_is_maximized(target)) {
    gtk_window_unmaximize(target);
  } else {
    gtk_window_maximize(target);
  }
  return std::nullopt;
}

void GtkPlatform::emit_event(const std::string& label, const std::string& event,
                             const nlohmann::json& payload) {
  WebKitWebView* view = web_view(label);
  if (view == nullptr) return;
  const char* uri = webkit_web_view_get_uri(view);
  // A window with no loaded page (null URI) or one showing a page is_app_page rejects gets no
  // event, and nothing is reported.
  if (uri == nullptr || !is_app_page(uri)) return;
  const nlohmann::json name = event;
  // Dumping the name as JSON quotes and escapes it, and the replace handler turns invalid UTF-8
  // into U+FFFD instead of throwing; for example event "saved" with a null payload gives
  // __deliver("saved", null). The leading test makes the script do nothing when the page's bridge
  // object is absent.
  const std::string script =
      "window.__VELAR__ && window.__VELAR__.event.__deliver(" +
      name.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ", " +
      payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ");";
  webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, log_script_failure, nullptr);
}

ClipboardContent GtkPlatform::read_clipboard() {
  // The read is handed to await_on_ui with this platform; the interface forbids calling it from
  // the UI thread.
  return await_on_ui<ClipboardContent>(*this, request_rich_clipboard);
}

std::string GtkPlatform::read_clipboard_text() {
  return await_on_ui<std::string>(*this, request_clipboard_text);
}

std::optional<std::string> GtkPlatform::write_clipboard_text(const std::string& text) {
  return set_clipboard_text(text);
}

std::optional<std::string> GtkPlatform::write_clipboard_html(
    const std::string& html, const std::optional<std::string>& alt_text) {
  return set_clipboard_html(html, alt_text);
}

// Either open_with_system or the opener installed by set_opener; its result is returned unchanged.
std::optional<std::string> GtkPlatform::open_url(const std::string& url) { return opener_(url); }

}  // namespace orlix
