// Routes page requests to the command and shell-service tables.
#include "app/dispatcher.h"

#include <memory>
#include <stdexcept>
#include <utility>
#include <variant>

#include "app/bridge_protocol.h"
#include "app/host_context.h"
#include "platform/platform_services.h"

namespace orlix {

namespace {

// Wraps a refusal message in a CallOutcome with its error set, so refusals go through the same
// encode_reply as results.
CallOutcome refused(std::string message) {
  CallOutcome outcome;
  outcome.error = std::move(message);
  return outcome;
}

}  // namespace

Dispatcher::Dispatcher(const CommandTable& commands, const CommandTable& services,
                       HostContext& host, WorkerPool& workers)
    : commands_(commands), services_(services), host_(host), workers_(workers) {
  // Checked at construction because worker results can reach the UI thread only through
  // platform->post_to_ui.
  if (host_.platform == nullptr) {
    throw std::invalid_argument("The dispatcher needs the platform services.");
  }
}

void Dispatcher::dispatch(const std::string& label, const std::string& message,
                          Reply reply) const {
  auto parsed = parse_bridge_message(message);
  // A message that does not parse is answered at once with the parser's reason.
  if (auto* problem = std::get_if<std::string>(&parsed)) {
    reply(encode_reply(refused(*problem)));
    return;
  }
  // Held by shared_ptr so the worker task keeps the name and arguments alive after dispatch
  // returns.
  auto request = std::make_shared<BridgeRequest>(std::get<BridgeRequest>(std::move(parsed)));
  const CommandTable& table = request->channel == Channel::Command ? commands_ : services_;

  std::string refusal = table.refusal(request->name, request->args);
  if (!refusal.empty()) {
    reply(encode_reply(refused(std::move(refusal))));
    return;
  }
  // UI entries run inline, since dispatch is already called on the UI thread.
  if (table.find(request->name)->runs == Runs::UI) {
    reply(encode_reply(table.call(request->name, request->args, CallContext{label, host_})));
    return;
  }

  PlatformServices* platform = host_.platform;
  HostContext* host = &host_;
  const CommandTable* on = &table;
  // One shared callback serves the worker task, the UI callback and the catch path; the answer is
  // encoded on the worker and handed back through post_to_ui, so reply still runs on the UI
  // thread.
  auto answer = std::make_shared<Reply>(std::move(reply));
  // If submit throws, as it does once the pool is stopping, the request is answered here at once
  // instead.
  try {
    workers_.submit([platform, host, on, request, label, answer]() {
      auto text = std::make_shared<std::string>(
          encode_reply(on->call(request->name, request->args, CallContext{label, *host})));
      platform->post_to_ui([answer, text]() { (*answer)(*text); });
    });
  } catch (const std::exception& error) {
    (*answer)(encode_reply(refused(request->name + " could not start: " + error.what())));
  }
}

}  // namespace orlix
