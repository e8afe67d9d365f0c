// Runs the app on GTK: the web context, the main window and the main loop.
#include "platform/gtk_app.h"

#include <chrono>
#include <thread>

#include "app/app_identity.h"
#include "app/dispatcher.h"
#include "app/worker_pool.h"
#include "platform/app_window.h"
#include "platform/web_context.h"

namespace orlix {

namespace {

// Three threads run worker commands; their results come back through the UI loop.
constexpr std::size_t kWorkerThreads = 3;

// Worker results come back through the UI loop, so keep it turning until
// every worker command has ended.
void finish_worker_commands(const WorkerPool& workers) {
  // Each non-blocking iteration handles at most one pending source; when nothing was ready it
  // sleeps 10 ms rather than spinning while workers are still busy.
  while (workers.pending() > 0) {
    if (!g_main_context_iteration(nullptr, FALSE)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  // Once no worker is pending, the remaining events are drained so replies queued by the last
  // workers are still handled.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

}  // namespace

int run_app(GtkPlatform& platform, HostContext& host, const CommandTable& commands,
            const CommandTable& services, const AppContext& context, const RunOptions& options) {
  WorkerPool workers(kWorkerThreads);
  // The worker pool is declared before the dispatcher, so the dispatcher is destroyed first.
  Dispatcher dispatcher(commands, services, host, workers);

  WebContextOptions web_options = default_web_context_options();
  web_options.automation = options.automation;
  // The main window's view is looked up by label only when automation asks for it, since the
  // window does not exist yet.
  web_options.automation_view = [&platform]() { return platform.web_view(kMainWindowLabel); };
  WebKitWebContext* web = create_web_context(web_options, *context.assets);

  WindowSpec setup;
  setup.label = kMainWindowLabel;
  setup.title = kMainWindowTitle;
  setup.width = kMainWindowWidth;
  setup.height = kMainWindowHeight;
  setup.min_width = kMainWindowMinWidth;
  setup.min_height = kMainWindowMinHeight;
  setup.fit_to_work_area = true;
  setup.uri = context.entry_uri;
  setup.controlled_by_automation = options.automation;
  // The factory captures locals of this function by reference; it is cleared below before they go
  // out of scope. It always reports success.
  platform.set_window_factory([&](const WindowSpec& spec) -> std::optional<std::string> {
    AppWindow::open(web, platform, host, dispatcher, spec);
    return std::nullopt;
  });
  AppWindow* main_window = AppWindow::open(web, platform, host, dispatcher, setup);
  // Only the main window's destruction ends the main loop; other windows can close without
  // quitting.
  g_signal_connect(main_window->window(), "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  gtk_main();

  finish_worker_commands(workers);
  platform.set_window_factory(nullptr);
  g_object_unref(web);
  return 0;
}

}  // namespace orlix
