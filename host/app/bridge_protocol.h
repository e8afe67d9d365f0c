// The text format of the page-to-host channel: requests posted by the bridge
// script and the replies sent back. Replies are always JSON text, so the key
// order of results survives the trip.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "app/command_table.h"

namespace orlix {

enum class Channel {
  Command,  // {"cmd": name, "args": {...}}: a host command
  Service,  // {"service": name, "args": {...}}: a shell service
};

struct BridgeRequest {
  Channel channel = Channel::Command;
  std::string name;
  Json args = Json::object();  // missing args mean none
};

// Parses one posted message; returns the refusal text when it is not a request.
std::variant<BridgeRequest, std::string> parse_bridge_message(std::string_view text);

// {"ok":true,"value":...} or {"ok":false,"error":"..."}. Text that is not
// valid UTF-8 is replaced rather than failing the reply.
std::string encode_reply(const CallOutcome& outcome);

}  // namespace orlix
