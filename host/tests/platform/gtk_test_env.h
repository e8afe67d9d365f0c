// GTK for tests: initialises it once when a display is available, turns the
// main loop until a condition holds, and runs page scripts in a web view.
#pragma once

#include <functional>
#include <string>

#include <webkit2/webkit2.h>

namespace orlix::test {

// True when GTK could be initialised on $DISPLAY.
bool gtk_ready();

#define ORLIX_REQUIRE_DISPLAY()                                          \
  do {                                                                   \
    if (!::orlix::test::gtk_ready()) GTEST_SKIP() << "no X display";     \
  } while (0)

// Turns the GTK main loop until done() is true; false if it never became true
// (a generous deadline that only guards against hanging).
bool loop_until(const std::function<bool()>& done, int seconds = 30);

// Turns the main loop for pending work without waiting.
void loop_pending();

struct ScriptResult {
  bool ok = false;
  std::string json;   // the value as JSON text when ok
  std::string error;  // the exception message otherwise
};

// Runs `body` as an async function in the page's main world and waits for
// its promise.
ScriptResult run_script(WebKitWebView* view, const std::string& body);

// Starts `code` in the page without waiting for any result (for scripts
// that end the page).
void start_script(WebKitWebView* view, const std::string& code);

}  // namespace orlix::test
