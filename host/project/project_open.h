// Opening a project file for the editor, shared by pick_project,
// open_recent_project and launch_project.
#pragma once

#include <string>

#include "app/command_table.h"
#include "app/host_context.h"

namespace orlix {

inline constexpr const char* kNotAProject = "Choose a Orlix Write project (.owrite).";

// Canonicalises `path`, checks the extension, reads the file (64 MiB rule),
// runs the archive check and hands out a token remembering the content's
// hash. Returns {packageBase64, token, path}; failures throw CommandError.
Json open_project_file(HostContext& host, const std::string& path);

}  // namespace orlix
