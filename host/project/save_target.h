// pick_save: the save dialog and the checks that turn its answer into a
// token for the chosen location.
#pragma once

#include <string>

#include "app/command_table.h"
#include "app/host_context.h"
#include "project/file_dialogs.h"

namespace orlix {

inline constexpr const char* kUnknownDocumentFormat = "Unknown document format.";
inline constexpr const char* kChooseLocalDirectory = "Choose a local directory.";
inline constexpr const char* kInvalidFileName = "Invalid file name.";
inline constexpr const char* kChooseRegularFile = "Choose a regular file instead of a shortcut or folder.";

// "The selected format requires a file name ending in .odt."
std::string format_requires_extension_message(const std::string& kind);
// "The .pdf file already exists. Enter its full name so you can confirm
// replacement in the save dialog."
std::string completed_name_exists_message(const std::string& kind);

// Shows the save dialog for `kind` proposing a name made from `title`.
// Returns null when cancelled, else {token, path, format}.
Json choose_save_target(HostContext& host, FileDialogs& dialogs, const std::string& window_label,
                        const std::string& kind, const std::string& title);

}  // namespace orlix
