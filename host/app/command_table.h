// The host command table: every command the editor may invoke, with its
// argument keys and types and the thread it runs on. Areas bind handlers to
// the declared names; the table refuses unknown commands and bad arguments
// before any handler runs.
#pragma once

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace orlix {

using Json = nlohmann::json;

struct HostContext;  // host/app/host_context.h

enum class Runs { UI, Worker };

enum class ArgType {
  String,          // a JSON string
  Bool,            // a JSON boolean
  Object,          // a JSON object
  Number,          // a JSON number
  Any,             // any JSON value, null included; the key must be present
  StringOrNull,    // a string or null; the key must be present
  OptionalString,  // the key may be missing; if present, a string or null
};

struct ArgSpec {
  std::string key;
  ArgType type;
};

// A failure reported to the editor as plain text, shown to the user as it is.
class CommandError : public std::runtime_error {
 public:
  explicit CommandError(const std::string& message) : std::runtime_error(message) {}
};

// What a handler knows about its call.
struct CallContext {
  std::string window_label;  // label of the window that made the call
  HostContext& host;
};

// Returns the command's JSON result (null when there is nothing to return)
// or throws CommandError. Runs on the thread the table declares.
using Handler = std::function<Json(const CallContext&, const Json& args)>;

struct CommandSpec {
  std::string name;
  std::vector<ArgSpec> args;
  Runs runs;
  Handler handler;  // empty until an area binds it
};

// The outcome of one call: exactly one of result or error.
struct CallOutcome {
  bool ok = false;
  Json result;        // when ok
  std::string error;  // when !ok
};

class CommandTable {
 public:
  // `kind` names what the table holds in the refusal of an unknown name:
  // "Unknown host command: NAME".
  CommandTable() = default;
  explicit CommandTable(std::string kind) : kind_(std::move(kind)) {}

  // Declares a command. Declaring a name twice is a programming error (throws).
  void declare(std::string name, std::vector<ArgSpec> args, Runs runs);
  // Binds the handler of a declared command. Unknown or already bound names throw.
  void bind(const std::string& name, Handler handler);

  const CommandSpec* find(const std::string& name) const;
  std::vector<std::string> names() const;

  // Checks the arguments against the declaration: returns "" when they fit,
  // else a message naming the command and the key.
  std::string check_arguments(const CommandSpec& declared, const Json& args) const;

  // Everything call() refuses before a handler runs: an unknown name, bad
  // arguments, no handler bound. Returns "" when the call may run.
  std::string refusal(const std::string& name, const Json& args) const;

  // Runs the named command synchronously on the calling thread (the caller is
  // responsible for choosing the thread; see Dispatcher). Refuses unknown
  // names, bad arguments and unbound commands before any handler runs.
  // Never throws.
  CallOutcome call(const std::string& name, const Json& args, const CallContext& context) const;

 private:
  std::string kind_ = "host command";
  std::map<std::string, CommandSpec> commands_;
};

// The table with every command of the editor–host channel declared and no
// handler bound. Areas bind their handlers with register_*_commands().
CommandTable declare_host_commands();

}  // namespace orlix
