// Process entry: reads the command line, creates the shared host state,
// builds the command tables, checks the application context and runs the
// app on GTK.
#include <cstdio>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include <gtk/gtk.h>

#include "app/app_commands.h"
#include "app/app_context.h"
#include "app/app_identity.h"
#include "app/command_line.h"
#include "app/host_context.h"
#include "app/shell_services.h"
#include "archive/archive_commands.h"
#include "assets/embedded_assets.h"
#include "evidence/evidence_commands.h"
#include "fonts/fonts_commands.h"
#include "preferences/preferences_commands.h"
#include "print/print_commands.h"
#include "project/project_commands.h"
#include "references/references_commands.h"
#include "spelling/spelling_commands.h"
#include "platform/gtk_app.h"
#include "platform/gtk_file_dialogs.h"
#include "platform/gtk_platform.h"
#include "platform/gtk_render_windows.h"

// The parsed command line supplies the launch project and the automation flag; argv[0], the
// program name, is skipped when the argument vector is built.
int main(int argc, char** argv) {
  const orlix::CommandLine command_line =
      orlix::parse_command_line(std::vector<std::string>(argv + 1, argv + argc));

  orlix::HostContext host;
  // The with accessor hands the lambda the stored optional by reference, so a command line without
  // a project stores none.
  host.state.launch_project.with([&](std::optional<std::string>& path) {
    path = command_line.launch_project;
  });
  // The app folder is the user's config directory joined with the application id; only the paths
  // are set here, nothing is created.
  host.paths.config_home = g_get_user_config_dir();
  host.paths.app_folder = host.paths.config_home / orlix::kApplicationId;

  // Every command is registered into this one table before run_app receives it; the shell services
  // stay in a separate table.
  orlix::CommandTable commands = orlix::declare_host_commands();
  orlix::register_app_commands(commands);
  orlix::register_evidence_commands(commands);
  orlix::register_archive_commands(commands);
  orlix::register_preferences_commands(commands);
  orlix::register_references_commands(commands);
  orlix::register_fonts_commands(commands);
  const orlix::CommandTable services = orlix::shell_services();
  // Private copies of the dictionaries go to the cache folder on first use.
  orlix::SpellingDictionaries dictionaries(
      orlix::embedded_assets(), std::filesystem::path(g_get_user_cache_dir()) / orlix::kApplicationId);
  // The dictionaries are a local of main, so they live until run_app has returned.
  orlix::register_spelling_commands(commands, dictionaries);

  // The app context is built before GTK starts, so a broken asset set exits with 101 even when no
  // display is available.
  auto context = orlix::build_app_context(orlix::embedded_assets());
  if (const auto* problem = std::get_if<std::string>(&context)) {
    std::fprintf(stderr, "Orlix Write could not start: %s\n", problem->c_str());
    return 101;
  }

  g_set_prgname(orlix::kProgramName);
  g_set_application_name(orlix::kProductName);
  // Exit code 1 separates a missing display from the 101 of a failed app context.
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "Orlix Write could not start: the display cannot be opened\n");
    return 1;
  }

  // The platform lives on main's stack; host.platform points at it only while run_app runs and is
  // cleared afterwards so the host keeps no dangling pointer.
  orlix::GtkPlatform platform;
  host.platform = &platform;
  orlix::GtkFileDialogs dialogs(platform);
  // Project and print commands are registered only here because their dialogs and render windows
  // are built on the GTK platform, which needs GTK initialised.
  orlix::register_project_commands(commands, dialogs);
  orlix::GtkRenderWindows render_windows(platform);
  orlix::register_print_commands(commands, render_windows);
  orlix::RunOptions options;
  options.automation = command_line.automation;
  // std::get cannot throw here: the string alternative already returned above.
  const int code = orlix::run_app(platform, host, commands, services,
                                  std::get<orlix::AppContext>(context), options);
  host.platform = nullptr;
  return code;
}
