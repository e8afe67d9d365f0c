// write_project: the guarded write of a file through its token, keeping the
// previous version of a project as ".bak".
#pragma once

#include <string>

#include "app/host_context.h"

namespace orlix {

inline constexpr std::size_t kMaxWriteBase64Characters = 89'478'488;  // Base64 of 64 MiB
inline constexpr const char* kFileExceeds64MB = "The file exceeds 64 MB.";
inline constexpr const char* kChangedOnDisk = "The file changed on disk. Reopen it or choose a new name.";
inline constexpr const char* kNoLongerRegularFile = "The destination is no longer a regular file.";
inline constexpr const char* kMissingDestinationFolder = "Missing destination folder.";
inline constexpr const char* kSaveDestinationUnavailable = "The save destination is unavailable.";

// Writes the decoded bytes to the token's location, holding the write lock
// for the whole run. The file is replaced only when it still holds what the
// host last read or wrote there (or is new and expected to be new); after any
// failure it keeps its previous content. Failures throw CommandError.
void write_project(HostContext& host, const std::string& token, const std::string& bytes_base64);

}  // namespace orlix
