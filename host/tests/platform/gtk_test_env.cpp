// GTK for tests.
#include "platform/gtk_test_env.h"

#include <chrono>
#include <cstdlib>
#include <memory>

#include <gtk/gtk.h>

namespace orlix::test {

bool gtk_ready() {
  // The function-local static runs this check once, and later calls return the stored answer, even
  // a false one. An unset or empty DISPLAY gives false without calling GTK.
  static const bool ready = [] {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') return false;
    return gtk_init_check(nullptr, nullptr) == TRUE;
  }();
  return ready;
}

void loop_pending() {
  // Non-blocking iterations repeat until no source has work ready, then the function returns.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

bool loop_until(const std::function<bool()>& done, int seconds) {
  // A steady_clock deadline is not affected by changes to the wall clock.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  // A periodic wake-up so the loop re-checks conditions set by other threads.
  guint tick = g_timeout_add(5, +[](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  bool reached = false;
  // done() is checked before the first iteration, so a condition that already holds returns true
  // without turning the loop.
  while (!(reached = done()) && std::chrono::steady_clock::now() < give_up) {
    g_main_context_iteration(nullptr, TRUE);
  }
  // Removes the tick so it does not outlive this call.
  g_source_remove(tick);
  return reached;
}

ScriptResult run_script(WebKitWebView* view, const std::string& body) {
  struct Pending {
    bool finished = false;
    ScriptResult result;
  };
  auto pending = std::make_shared<Pending>();
  // A heap copy of the shared_ptr is the callback's user data. It keeps Pending alive even if
  // run_script has already returned after a timeout, and the callback frees it through holder.
  auto* keep = new std::shared_ptr<Pending>(pending);
  webkit_web_view_call_async_javascript_function(
      view, body.c_str(), static_cast<gssize>(body.size()), nullptr, nullptr, nullptr, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::shared_ptr<Pending>> holder(static_cast<std::shared_ptr<Pending>*>(data));
        Pending& p = **holder;
        GError* error = nullptr;
        JSCValue* value =
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
        if (value == nullptr) {
          p.result.error = error != nullptr ? error->message : "unknown failure";
          if (error != nullptr) g_error_free(error);
        } else {
          p.result.ok = true;
          // An undefined result, and a value that jsc_value_to_json cannot convert, both become
          // the JSON text null.
          if (jsc_value_is_undefined(value)) {
            p.result.json = "null";
          } else {
            gchar* json = jsc_value_to_json(value, 0);
            p.result.json = json != nullptr ? json : "null";
            g_free(json);
          }
          g_object_unref(value);
        }
        p.finished = true;
      },
      keep);
  // After a timeout the callback may still fire later; it then writes into the Pending that keep
  // holds alive.
  if (!loop_until([&] { return pending->finished; })) {
    ScriptResult timed_out;
    timed_out.error = "the script did not finish";
    return timed_out;
  }
  return pending->result;
}

void start_script(WebKitWebView* view, const std::string& code) {
  // Every callback and cancellable argument is null, so nothing waits for or reads the result.
  webkit_web_view_evaluate_javascript(view, code.c_str(), static_cast<gssize>(code.size()), nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
}

}  // namespace orlix::test
