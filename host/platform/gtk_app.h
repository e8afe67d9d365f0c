// Runs the app on GTK: the web context, the main window and the main loop.
#pragma once

#include "app/app_context.h"
#include "app/command_table.h"
#include "app/host_context.h"
#include "platform/gtk_platform.h"

namespace orlix {

struct RunOptions {
  bool automation = false;  // let a WebDriver session drive the main window
};

// Opens the main window on the entry page and runs until it is closed, then
// lets running worker commands finish. Returns the process exit code.
int run_app(GtkPlatform& platform, HostContext& host, const CommandTable& commands,
            const CommandTable& services, const AppContext& context, const RunOptions& options);

}  // namespace orlix
