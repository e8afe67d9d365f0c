// The kinds of file the project commands offer: save kinds of pick_save,
// attachment kinds of pick_attachment and the project filter of the open
// dialog.
#pragma once

#include <optional>
#include <string>

#include "project/file_dialogs.h"

namespace orlix {

inline constexpr const char* kProjectExtension = "owrite";

// The open dialog's single filter: "Orlix Write Project" (owrite).
FileFilter project_filter();

// The filter of a save kind (the kind is also the extension), or nothing for
// an unknown kind.
std::optional<FileFilter> save_kind_filter(const std::string& kind);

// The filter of an attachment kind, or nothing for an unknown kind.
std::optional<FileFilter> attachment_kind_filter(const std::string& kind);

// Whether a save name with this extension (any case) already names another
// format, so that it must not be completed with the chosen kind.
bool names_another_format(const std::string& extension);

}  // namespace orlix
