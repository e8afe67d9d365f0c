// The project commands' bindings. The table has already checked the argument
// types; the dialog, open, save and attachment commands run on workers,
// record_recent_project and list_recent_projects on the UI thread.
#include "project/project_commands.h"

#include <optional>
#include <utility>

#include "app/host_context.h"
#include "project/attachment_pick.h"
#include "project/file_kinds.h"
#include "project/project_open.h"
#include "project/project_write.h"
#include "project/recent_projects.h"
#include "project/save_target.h"
#include "project/submissions_read.h"

namespace orlix {

namespace {

// Returns a reference into args, valid only while args lives; at and get_ref throw for a missing
// or non-string member.
const std::string& text_argument(const Json& args, const char* key) {
  return args.at(key).get_ref<const std::string&>();
}

}  // namespace

void register_project_commands(CommandTable& table, FileDialogs& dialogs) {
  // Each dialog handler keeps a reference to dialogs, not a copy. A cancelled dialog answers null;
  // a choice that is not a local file arrives as an empty path and fails in canonical_path.
  table.bind("pick_project", [&dialogs](const CallContext& call, const Json&) -> Json {
    const DialogChoice choice = dialogs.open_project(call.window_label, project_filter());
    if (!choice) return nullptr;
    return open_project_file(call.host, *choice);
  });

  table.bind("pick_submissions", [&dialogs](const CallContext& call, const Json&) -> Json {
    const DialogChoices choices = dialogs.open_projects(call.window_label, project_filter());
    if (!choices) return nullptr;
    return read_submissions(*choices);
  });

  table.bind("open_recent_project", [](const CallContext& call, const Json& args) -> Json {
    // open_recent_project checks the path against the recent list before anything is read.
    return open_recent_project(call.host, text_argument(args, "path"));
  });

  table.bind("launch_project", [](const CallContext& call, const Json&) -> Json {
    // The launch path is taken out of its slot under the slot's lock and the slot emptied, so only
    // the first call opens it and later calls return null; the reset is needed because a
    // moved-from optional still holds a value.
    const std::optional<std::string> path = call.host.state.launch_project.with([](std::optional<std::string>& slot) {
      std::optional<std::string> taken = std::move(slot);
      slot.reset();
      return taken;
    });
    if (!path) return nullptr;
    return open_project_file(call.host, *path);
  });

  table.bind("pick_save", [&dialogs](const CallContext& call, const Json& args) -> Json {
    return choose_save_target(call.host, dialogs, call.window_label, text_argument(args, "kind"),
                              text_argument(args, "title"));
  });

  table.bind("write_project", [](const CallContext& call, const Json& args) -> Json {
    write_project(call.host, text_argument(args, "token"), text_argument(args, "bytesBase64"));
    // Success answers null; every failure arrives as a thrown CommandError.
    return nullptr;
  });

  table.bind("record_recent_project", [](const CallContext& call, const Json& args) -> Json {
    record_recent_project(call.host, text_argument(args, "token"));
    return nullptr;
  });

  table.bind("list_recent_projects", [](const CallContext& call, const Json&) -> Json {
    // The vector of paths is returned as a JSON array.
    return read_recent_projects(call.host.paths);
  });

  table.bind("pick_attachment", [&dialogs](const CallContext& call, const Json& args) -> Json {
    return pick_attachment(dialogs, call.window_label, text_argument(args, "kind"));
  });
}

}  // namespace orlix
