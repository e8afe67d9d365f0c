// Reading the process command line: the launch project and the automation flag.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orlix {

struct CommandLine {
  // The first argument with the extension "owrite" (any ASCII case) that
  // names an existing regular file after following links, exactly as given.
  std::optional<std::string> launch_project;
  // "--automation": let a WebDriver session control the main window.
  bool automation = false;
};

// `args` are the arguments after the program name.
CommandLine parse_command_line(const std::vector<std::string>& args);

}  // namespace orlix
