// The native file dialogs the project commands show, behind an interface so
// that tests can answer them. Every dialog is modal to the window that made
// the call; implementations may be called from worker threads and return once
// the user has answered.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orlix {

// One dialog filter: its display name and the extensions it accepts (without
// the dot, lower case; the dialog matches them without regard to case).
struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;
};

// A chosen file as the file system names it (bytes, not necessarily UTF-8),
// or nothing when the user cancelled. A choice that is not a local file comes
// back as an empty path.
using DialogChoice = std::optional<std::string>;
// Several chosen files (empty paths for choices that are not local files), or
// nothing when the user cancelled.
using DialogChoices = std::optional<std::vector<std::string>>;

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;

  // Open dialog for one project file, with the single project filter.
  virtual DialogChoice open_project(const std::string& window_label, const FileFilter& filter) = 0;
  // Save dialog proposing `suggested_name`, with the given filters; the
  // dialog asks before replacing an existing file.
  virtual DialogChoice save_file(const std::string& window_label, const std::string& suggested_name,
                                 const std::vector<FileFilter>& filters) = 0;
  // Open dialog for an attachment of one kind, with that kind's filter.
  virtual DialogChoice open_attachment(const std::string& window_label, const FileFilter& filter) = 0;
  // Open dialog for any number of project files, with the project filter.
  virtual DialogChoices open_projects(const std::string& window_label, const FileFilter& filter) = 0;
};

}  // namespace orlix
