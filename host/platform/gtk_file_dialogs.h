// FileDialogs on GTK: GtkFileChooserNative (the desktop portal's dialog when
// one is running), modal to the window that made the call. Called from worker
// threads; each dialog is shown on the UI thread and the caller waits for the
// user's answer there.
#pragma once

#include <string>
#include <vector>

#include "platform/gtk_platform.h"
#include "project/file_dialogs.h"

namespace orlix {

class GtkFileDialogs : public FileDialogs {
 public:
  // `platform` finds the calling window by its label and reaches the UI thread.
  explicit GtkFileDialogs(GtkPlatform& platform) : platform_(platform) {}

  DialogChoice open_project(const std::string& window_label, const FileFilter& filter) override;
  DialogChoice save_file(const std::string& window_label, const std::string& suggested_name,
                         const std::vector<FileFilter>& filters) override;
  DialogChoice open_attachment(const std::string& window_label, const FileFilter& filter) override;
  DialogChoices open_projects(const std::string& window_label, const FileFilter& filter) override;

 private:
  struct Request {
    bool save = false;
    std::string window_label;
    std::string suggested_name;  // save dialogs only
    std::vector<FileFilter> filters;
  };
  DialogChoice show(Request request);

  GtkPlatform& platform_;
};

// A glob matching "*.ext" without regard to ASCII case ("*.[jJ][pP][gG]").
std::string case_insensitive_pattern(const std::string& extension);

}  // namespace orlix
