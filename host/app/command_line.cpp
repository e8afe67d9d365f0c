// Reading the process command line: the launch project and the automation flag.
#include "app/command_line.h"

#include <filesystem>
#include <system_error>

namespace orlix {

namespace {

// extension() includes the dot, and the comparison lowers ASCII letters only, so "Draft.OWrite"
// matches. A name that is only ".owrite" has no extension under std::filesystem rules and does not
// match.
bool has_project_extension(const std::string& argument) {
  const std::string extension = std::filesystem::path(argument).extension().string();
  const std::string wanted = ".owrite";
  if (extension.size() != wanted.size()) return false;
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    char c = extension[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != wanted[i]) return false;
  }
  return true;
}

bool is_existing_regular_file(const std::string& argument) {
  std::error_code error;
  // The error_code overload reports an unreadable or missing path as false instead of throwing.
  // is_regular_file follows symbolic links.
  return std::filesystem::is_regular_file(std::filesystem::path(argument), error) && !error;
}

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& args) {
  CommandLine result;
  for (const std::string& argument : args) {
    if (argument == "--automation") {
      result.automation = true;
      continue;
    }
    // Only the first matching argument is kept; later project files are ignored. "--automation"
    // counts wherever it appears.
    if (!result.launch_project && has_project_extension(argument) &&
        is_existing_regular_file(argument)) {
      result.launch_project = argument;
    }
  }
  return result;
}

}  // namespace orlix
