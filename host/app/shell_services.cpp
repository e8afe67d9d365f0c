// The shell services the editor calls directly.
#include "app/shell_services.h"

#include <optional>
#include <string>

#include "app/host_context.h"
#include "app/url_policy.h"
#include "platform/platform_services.h"

namespace orlix {

namespace {

// Platform services may be null, as in tests without them; each service then fails with a
// CommandError instead of dereferencing null.
PlatformServices& window_system(const CallContext& call) {
  if (call.host.platform == nullptr) throw CommandError("The window system is not available.");
  return *call.host.platform;
}

// Platform calls report failure as an optional message; this turns one into a CommandError, the
// editor's ordinary error answer.
void fail_on(const std::optional<std::string>& failure) {
  if (failure) throw CommandError(*failure);
}

// The address must pass the external-address policy before the platform sees it, so refused
// addresses never reach the system opener; success returns null.
Json open_url(const CallContext& call, const Json& args) {
  const std::string url = args.at("url").get<std::string>();
  fail_on(refuse_external_address(url));
  fail_on(window_system(call).open_url(url));
  return nullptr;
}

// The platform's clipboard text becomes the JSON result as it stands.
Json read_text(const CallContext& call, const Json&) {
  return window_system(call).read_clipboard_text();
}

Json write_text(const CallContext& call, const Json& args) {
  fail_on(window_system(call).write_clipboard_text(args.at("text").get<std::string>()));
  return nullptr;
}

Json write_html(const CallContext& call, const Json& args) {
  std::optional<std::string> alt_text;
  auto alt = args.find("altText");
  // altText is optional; a missing or non-string value such as null leaves it unset.
  if (alt != args.end() && alt->is_string()) alt_text = alt->get<std::string>();
  fail_on(window_system(call).write_clipboard_html(args.at("html").get<std::string>(), alt_text));
  return nullptr;
}

Json toggle_maximize(const CallContext& call, const Json&) {
  // Acts on the window that sent the request, named by its label.
  fail_on(window_system(call).toggle_maximize(call.window_label));
  return nullptr;
}

}  // namespace

CommandTable shell_services() {
  using T = ArgType;
  // Each name is declared with its argument keys and thread before its handler is bound; openUrl
  // and readText run on workers, the two clipboard writes and maximising on the UI thread.
  CommandTable table("shell service");
  table.declare("opener.openUrl", {{"url", T::String}}, Runs::Worker);
  table.declare("clipboard.readText", {}, Runs::Worker);
  table.declare("clipboard.writeText", {{"text", T::String}}, Runs::UI);
  table.declare("clipboard.writeHtml", {{"html", T::String}, {"altText", T::OptionalString}},
                Runs::UI);
  table.declare("window.toggleMaximize", {}, Runs::UI);
  table.bind("opener.openUrl", open_url);
  table.bind("clipboard.readText", read_text);
  table.bind("clipboard.writeText", write_text);
  table.bind("clipboard.writeHtml", write_html);
  table.bind("window.toggleMaximize", toggle_maximize);
  return table;
}

}  // namespace orlix
