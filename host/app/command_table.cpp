// Declaration, binding, argument checking and synchronous execution of the
// commands in a CommandTable.
#include "app/command_table.h"

#include <exception>
#include <utility>

namespace orlix {

namespace {

// StringOrNull and OptionalString accept the same values. Whether the key may be missing is
// decided in check_arguments, not here.
bool fits(ArgType type, const Json& value) {
  switch (type) {
    case ArgType::String: return value.is_string();
    case ArgType::Bool: return value.is_boolean();
    case ArgType::Object: return value.is_object();
    case ArgType::Number: return value.is_number();
    case ArgType::Any: return true;
    case ArgType::StringOrNull:
    case ArgType::OptionalString: return value.is_string() || value.is_null();
  }
  // Reached only for a value outside the enumerators, which fits nothing.
  return false;
}

const char* expectation(ArgType type) {
  switch (type) {
    case ArgType::String: return "a string";
    case ArgType::Bool: return "a boolean";
    case ArgType::Object: return "an object";
    case ArgType::Number: return "a number";
    case ArgType::Any: return "a JSON value";
    case ArgType::StringOrNull:
    case ArgType::OptionalString: return "a string or null";
  }
  return "valid";
}

CallOutcome failure(std::string message) {
  CallOutcome outcome;
  outcome.ok = false;
  outcome.error = std::move(message);
  return outcome;
}

}  // namespace

// All checks run before inserting, so a declaration that throws leaves the table unchanged.
// Duplicate keys are found by comparing each key with the ones before it.
void CommandTable::declare(std::string name, std::vector<ArgSpec> args, Runs runs) {
  if (name.empty()) throw std::invalid_argument("A " + kind_ + " needs a name.");
  if (commands_.count(name) != 0) {
    throw std::logic_error("The " + kind_ + " " + name + " is declared twice.");
  }
  for (std::size_t i = 0; i < args.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (args[i].key == args[j].key) {
        throw std::logic_error("The " + kind_ + " " + name + " declares the argument \"" +
                               args[i].key + "\" twice.");
      }
    }
  }
  // Stored with an empty handler, so until bind runs, refusal reports the command as not
  // available.
  CommandSpec declared{name, std::move(args), runs, Handler{}};
  commands_.emplace(std::move(name), std::move(declared));
}

// Checked in order: undeclared name, empty handler, already bound. Each handler can therefore be
// bound exactly once.
void CommandTable::bind(const std::string& name, Handler handler) {
  auto found = commands_.find(name);
  if (found == commands_.end()) {
    throw std::logic_error("Cannot bind the undeclared " + kind_ + " " + name + ".");
  }
  if (!handler) throw std::invalid_argument("The handler for " + name + " is empty.");
  if (found->second.handler) {
    throw std::logic_error("The " + kind_ + " " + name + " is already bound.");
  }
  found->second.handler = std::move(handler);
}

const CommandSpec* CommandTable::find(const std::string& name) const {
  auto found = commands_.find(name);
  return found == commands_.end() ? nullptr : &found->second;
}

std::vector<std::string> CommandTable::names() const {
  std::vector<std::string> result;
  result.reserve(commands_.size());
  for (const auto& entry : commands_) result.push_back(entry.first);
  return result;
}

// Only declared keys are checked, and extra keys in `args` pass. For example, a missing key of
// type Any is reported as missing, while a missing OptionalString key is skipped.
std::string CommandTable::check_arguments(const CommandSpec& declared, const Json& args) const {
  if (!args.is_object()) return declared.name + ": arguments must be an object";
  for (const ArgSpec& arg : declared.args) {
    auto value = args.find(arg.key);
    if (value == args.end()) {
      if (arg.type == ArgType::OptionalString) continue;
      return declared.name + ": argument \"" + arg.key + "\" is missing";
    }
    if (!fits(arg.type, *value)) {
      return declared.name + ": argument \"" + arg.key + "\" must be " + expectation(arg.type);
    }
  }
  return "";
}

// Checked in order, so a command with no bound handler but bad arguments is reported for its
// arguments first.
std::string CommandTable::refusal(const std::string& name, const Json& args) const {
  const CommandSpec* declared = find(name);
  if (declared == nullptr) return "Unknown " + kind_ + ": " + name;
  std::string bad_arguments = check_arguments(*declared, args);
  if (!bad_arguments.empty()) return bad_arguments;
  if (!declared->handler) return name + " is not available in this version.";
  return "";
}

// After refusal returns "", the second find cannot be null, because the name was just found.
CallOutcome CommandTable::call(const std::string& name, const Json& args,
                               const CallContext& context) const {
  std::string refused = refusal(name, args);
  if (!refused.empty()) return failure(std::move(refused));
  const CommandSpec* declared = find(name);
  try {
    CallOutcome outcome;
    // ok is set only after the handler returns, so a handler that throws never yields an outcome
    // marked ok.
    outcome.result = declared->handler(context, args);
    outcome.ok = true;
    return outcome;
  } catch (const CommandError& error) {
    // A CommandError message goes to the editor unchanged. Other std::exceptions are prefixed with
    // the command name, and anything else gets a fixed text, so call never throws.
    return failure(error.what());
  } catch (const std::exception& error) {
    return failure(name + " failed: " + error.what());
  } catch (...) {
    return failure(name + " failed unexpectedly.");
  }
}

}  // namespace orlix
