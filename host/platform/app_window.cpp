// One app window: web view, bridge script, request channel, close guard and
// navigation rules.
#include "platform/app_window.h"

#include <optional>
#include <string>

#include "app/bridge_script.h"
#include "app/close_guard.h"
#include "app/url_policy.h"
#include "app/window_size.h"
#include "platform/web_context.h"

namespace orlix {

namespace {

// This channel name must match the detail after "::" in the signal name connected in open; both
// name the same message handler.
constexpr const char* kChannelName = "velar";

// Wraps the text as a JavaScript string in the page's context and returns it as the script's
// reply; the local reference is dropped once the reply holds the value.
void reply_with(WebKitScriptMessageReply* reply, JSCContext* context, const std::string& text) {
  JSCValue* value = jsc_value_new_string(context, text.c_str());
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
}

// The work area (the monitor without panels and docks) of the primary
// monitor, else the first one; none when the display names no monitor.
std::optional<WindowSize> monitor_work_area() {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return std::nullopt;
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  // Without a primary monitor the first monitor is used; a display with zero monitors gives none,
  // which fit_to_work_area then receives.
  if (monitor == nullptr && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  if (monitor == nullptr) return std::nullopt;
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  return WindowSize{area.width, area.height};
}

}  // namespace

AppWindow::AppWindow(GtkPlatform& platform, HostContext& host, const Dispatcher& dispatcher,
                     std::string label)
    : platform_(platform), host_(host), dispatcher_(dispatcher), label_(std::move(label)) {}

AppWindow* AppWindow::open(WebKitWebContext* context, GtkPlatform& platform, HostContext& host,
                           const Dispatcher& dispatcher, const WindowSpec& setup) {
  // The object is allocated here and deleted only in on_destroy, so its lifetime follows the
  // GtkWindow.
  auto* self = new AppWindow(platform, host, dispatcher, setup.label);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  const std::string script = bridge_script_for_window(setup.label);
  // Injected into the top frame at document start, so the bridge exists before any page script
  // runs.
  WebKitUserScript* bridge = webkit_user_script_new(
      script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, bridge);
  webkit_user_script_unref(bridge);
  // The handler is connected before the channel is registered, so no message arrives without a
  // receiver.
  g_signal_connect(content, "script-message-with-reply-received::velar", G_CALLBACK(on_message),
                   self);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kChannelName,
                                                                         nullptr);

  WebKitSettings* settings = create_web_settings();
  webkit_settings_set_print_backgrounds(settings, TRUE);
  // With a related view the new view shares that view's web process, and in that branch neither
  // the web context nor the automation flag is passed.
  self->view_ = setup.related_view != nullptr
      ? WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", setup.related_view,
                                     "user-content-manager", content, "settings", settings, nullptr))
      : WEBKIT_WEB_VIEW(g_object_new(
            WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, "settings",
            settings, "is-controlled-by-automation", setup.controlled_by_automation ? TRUE : FALSE,
            nullptr));
  // The view keeps its own references through its properties, so the local ones are released here.
  g_object_unref(settings);
  g_object_unref(content);
  g_signal_connect(self->view_, "decide-policy", G_CALLBACK(on_decide_policy), self);
  g_signal_connect(self->view_, "create", G_CALLBACK(on_create), self);
  g_signal_connect(self->view_, "close", G_CALLBACK(on_close), self);

  self->window_ = GTK_WINDOW(setup.offscreen ? gtk_offscreen_window_new()
                                             : gtk_window_new(GTK_WINDOW_TOPLEVEL));
  if (setup.offscreen) {
    gtk_window_set_accept_focus(self->window_, FALSE);
    gtk_window_set_focus_on_map(self->window_, FALSE);
  }
  gtk_window_set_title(self->window_, setup.title.c_str());
  WindowSize size{setup.width, setup.height};
  if (setup.fit_to_work_area) {
    // Only the default size is fitted; the minimum stays the spec's minimum, and with no monitor
    // area fit_to_work_area gets none.
    size = fit_to_work_area({setup.width, setup.height}, {setup.min_width, setup.min_height},
                            monitor_work_area());
  }
  gtk_window_set_default_size(self->window_, size.width, size.height);
  GdkGeometry limits{};
  limits.min_width = setup.min_width;
  limits.min_height = setup.min_height;
  gtk_window_set_geometry_hints(self->window_, nullptr, &limits, GDK_HINT_MIN_SIZE);
  // An off-screen view has its size requested directly at the spec's unfitted width and height.
  if (setup.offscreen) gtk_widget_set_size_request(GTK_WIDGET(self->view_), setup.width, setup.height);
  gtk_container_add(GTK_CONTAINER(self->window_), GTK_WIDGET(self->view_));
  g_signal_connect(self->window_, "delete-event", G_CALLBACK(on_delete), self);
  g_signal_connect(self->window_, "destroy", G_CALLBACK(on_destroy), self);

  // The window is registered with the platform before its page loads, so lookups by label already
  // find it while the page starts.
  platform.add_window(setup.label, self->window_, self->view_);
  webkit_web_view_load_uri(self->view_, setup.uri.c_str());
  gtk_widget_show_all(GTK_WIDGET(self->window_));
  return self;
}

gboolean AppWindow::on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  auto* self = static_cast<AppWindow*>(data);
  // With a dirty project decide_close may refuse; then the page gets kDirtyCloseEvent and TRUE
  // stops GTK from destroying the window. FALSE lets the close go on.
  if (decide_close(self->label_, self->host_.state.dirty.load()) == CloseDecision::Proceed) {
    return FALSE;
  }
  self->platform_.emit_event(self->label_, kDirtyCloseEvent, nullptr);
  return TRUE;
}

void AppWindow::on_destroy(GtkWidget*, gpointer data) {
  auto* self = static_cast<AppWindow*>(data);
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(self->view_);
  // Handlers carrying this object are disconnected from the content manager and the view so no
  // later message or policy signal reaches the freed object.
  g_signal_handlers_disconnect_by_data(content, self);
  g_signal_handlers_disconnect_by_data(self->view_, self);
  delete self;
}

gboolean AppWindow::on_message(WebKitUserContentManager*, JSCValue* value,
                               WebKitScriptMessageReply* reply, gpointer data) {
  auto* self = static_cast<AppWindow*>(data);
  JSCContext* context = jsc_value_get_context(value);
  const char* uri = webkit_web_view_get_uri(self->view_);
  // The check uses the view's current URI, so requests are answered only while the view shows an
  // app page.
  if (uri == nullptr || !is_app_page(uri)) {
    reply_with(reply, context,
               R"({"ok":false,"error":"Host requests are accepted only from the app's own pages."})");
    return TRUE;
  }
  if (!jsc_value_is_string(value)) {
    reply_with(reply, context, R"({"ok":false,"error":"The host received a malformed request."})");
    return TRUE;
  }
  gchar* text = jsc_value_to_string(value);
  // A null conversion is treated as an empty request.
  const std::string message = text == nullptr ? "" : text;
  g_free(text);

  // The reply and context are referenced because the dispatcher may answer later; the callback
  // releases both after replying, so they stay held until it runs.
  webkit_script_message_reply_ref(reply);
  g_object_ref(context);
  self->dispatcher_.dispatch(self->label_, message, [reply, context](const std::string& answer) {
    reply_with(reply, context, answer);
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
  });
  return TRUE;
}

gboolean AppWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer) {
  // Requests for new windows are always refused.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // A navigation with no URI or one that may_navigate_to refuses is ignored; other URIs fall
    // through to the default.
    if (uri == nullptr || !may_navigate_to(uri)) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  // Decision types other than these two, such as responses, get WebKit's own handling.
  return FALSE;  // the default handling
}

GtkWidget* AppWindow::on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) {
  return nullptr;  // the app never opens pages in new windows
}

// Destroying the window directly skips on_delete's close guard and leads to on_destroy, which
// frees this object.
void AppWindow::on_close(WebKitWebView*, gpointer data) {
  // The page (or an automation client) closed itself: no user is asked.
  gtk_widget_destroy(GTK_WIDGET(static_cast<AppWindow*>(data)->window_));
}

}  // namespace orlix
