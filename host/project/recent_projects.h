// The recent-documents list ("recent-documents.json" in the application
// folder): reading it, recording a token's path at its front, and reopening
// one of its entries.
#pragma once

#include <string>
#include <vector>

#include "app/command_table.h"
#include "app/host_context.h"

namespace orlix {

inline constexpr const char* kRecentDocumentsFileName = "recent-documents.json";
inline constexpr std::size_t kMaxRecentProjects = 10;
inline constexpr const char* kNotInRecentList = "Choose a project from the recent files list.";
inline constexpr const char* kProjectLocationChanged = "The project location changed. Open it using the file dialog.";

// The list's paths, newest first, at most 10. A missing file or a file
// without "paths" gives an empty list.
std::vector<std::string> read_recent_projects(const HostPaths& paths);

// Moves the token's path to the front of the list (at most 10 entries kept).
void record_recent_project(HostContext& host, const std::string& token);

// Opens `path` if it is one of the list's entries and still its own
// canonical location; returns what open_project_file returns.
Json open_recent_project(HostContext& host, const std::string& path);

}  // namespace orlix
