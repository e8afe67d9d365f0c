// The text format of the page-to-host channel.
#include "app/bridge_protocol.h"

namespace orlix {

// Parses without exceptions, so malformed text gives a discarded value, which is refused as a
// malformed request instead of throwing.
std::variant<BridgeRequest, std::string> parse_bridge_message(std::string_view text) {
  Json message = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (message.is_discarded() || !message.is_object()) {
    return std::string("The host received a malformed request.");
  }
  BridgeRequest request;
  auto command = message.find("cmd");
  auto service = message.find("service");
  // Exactly one of "cmd" and "service" must be present. Both present, or neither, is refused with
  // the same message.
  if ((command == message.end()) == (service == message.end())) {
    return std::string("The host received a request without a command name.");
  }
  auto name = command != message.end() ? command : service;
  if (!name->is_string()) return std::string("The command name must be a string.");
  request.channel = command != message.end() ? Channel::Command : Channel::Service;
  request.name = name->get<std::string>();
  auto args = message.find("args");
  // A missing or null "args" keeps the default empty object. Any other value, an array for
  // instance, is stored as it is.
  if (args != message.end() && !args->is_null()) request.args = *args;
  return request;
}

std::string encode_reply(const CallOutcome& outcome) {
  Json reply = Json::object();
  reply["ok"] = outcome.ok;
  if (outcome.ok) {
    reply["value"] = outcome.result;
  } else {
    reply["error"] = outcome.error;
  }
  // Compact output (-1). error_handler_t::replace writes U+FFFD for invalid UTF-8 instead of
  // letting dump throw.
  return reply.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace orlix
