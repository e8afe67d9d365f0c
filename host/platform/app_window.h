// One app window: a GtkWindow holding a WebKitWebView on an app page, with
// the bridge script, the request channel, the close guard and the
// navigation rules. The object lives until its window is destroyed.
#pragma once

#include <functional>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "app/dispatcher.h"
#include "app/host_context.h"
#include "platform/gtk_platform.h"

namespace orlix {

struct WindowSpec {
  std::string label;
  std::string title;
  int width = 0, height = 0;          // default inner size
  int min_width = 0, min_height = 0;  // minimum inner size
  bool fit_to_work_area = false;      // shrink the default size to the monitor's work area
  std::string uri;                    // page to show, an app page
  bool controlled_by_automation = false;
  // Off screen: never shown and never focused (windows that only render).
  bool offscreen = false;
  // A view whose web process the new view shares (none: a process of its own).
  WebKitWebView* related_view = nullptr;
};

class AppWindow {
 public:
  // Creates, registers with the platform and shows the window.
  static AppWindow* open(WebKitWebContext* context, GtkPlatform& platform, HostContext& host,
                         const Dispatcher& dispatcher, const WindowSpec& setup);

  GtkWindow* window() const { return window_; }
  WebKitWebView* view() const { return view_; }
  const std::string& label() const { return label_; }

 private:
  AppWindow(GtkPlatform& platform, HostContext& host, const Dispatcher& dispatcher,
            std::string label);
  ~AppWindow() = default;

  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);
  static gboolean on_message(WebKitUserContentManager*, JSCValue* value,
                             WebKitScriptMessageReply* reply, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer self);
  static void on_close(WebKitWebView*, gpointer self);

  GtkPlatform& platform_;
  HostContext& host_;
  const Dispatcher& dispatcher_;
  std::string label_;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
};

}  // namespace orlix
