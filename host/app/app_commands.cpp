// The app area's host commands: the dirty flag with the window title, the
// editor's answer to a held close, and the rich clipboard read.
#include "app/app_commands.h"

#include "app/host_context.h"
#include "platform/platform_services.h"

namespace orlix {

namespace {

PlatformServices& window_system(const CallContext& call) {
  if (call.host.platform == nullptr) throw CommandError("The window system is not available.");
  return *call.host.platform;
}

// Stores the flag first, so the close guard sees it even if the title fails.
Json set_project_dirty(const CallContext& call, const Json& args) {
  call.host.state.dirty.store(args.at("dirty").get<bool>());
  auto failed = window_system(call).set_window_title(call.window_label,
                                                     args.at("title").get<std::string>());
  if (failed) throw CommandError(*failed);
  return nullptr;
}

// Clears the flag, then asks the calling window to close with an ordinary
// request, which the close guard now lets pass.
Json finish_close(const CallContext& call, const Json&) {
  call.host.state.dirty.store(false);
  auto failed = window_system(call).close_window(call.window_label);
  if (failed) throw CommandError(*failed);
  return nullptr;
}

// Never fails: a part that cannot be read is "".
Json read_rich_clipboard(const CallContext& call, const Json&) {
  ClipboardContent content;
  if (call.host.platform != nullptr) content = call.host.platform->read_clipboard();
  return Json{{"html", content.html}, {"text", content.text}};
}

}  // namespace

void register_app_commands(CommandTable& table) {
  table.bind("set_project_dirty", set_project_dirty);
  table.bind("finish_close", finish_close);
  table.bind("read_rich_clipboard", read_rich_clipboard);
}

}  // namespace orlix
