// pick_attachment: a picture, sound, video or CSL-JSON file chosen in the
// open dialog, handed to the editor as bytes.
#pragma once

#include <string>

#include "app/command_table.h"
#include "project/file_dialogs.h"

namespace orlix {

inline constexpr const char* kUnknownAttachmentType = "Unknown attachment type.";
inline constexpr const char* kUnsupportedFileType = "Choose a supported file type.";
inline constexpr const char* kUnnamedAttachment = "Attachment";

// Returns null when cancelled, else {bytesBase64, name, extension, size}.
Json pick_attachment(FileDialogs& dialogs, const std::string& window_label, const std::string& kind);

}  // namespace orlix
