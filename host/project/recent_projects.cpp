// The recent list through the JSON-object file reader and writer; every
// read-modify-write holds the recent-list lock.
#include "project/recent_projects.h"

#include <algorithm>
#include <filesystem>

#include "preferences/json_object_file.h"
#include "project/path_text.h"
#include "project/project_open.h"
#include "project/project_tokens.h"

namespace orlix {

namespace fs = std::filesystem;

std::vector<std::string> read_recent_projects(const HostPaths& paths) {
  const std::optional<Json> stored = read_json_object_file(app_folder_file(paths, kRecentDocumentsFileName));
  std::vector<std::string> list;
  // No file, or no "paths" member, means an empty list; a "paths" value that is not an array of
  // strings fails with the JSON library's message.
  if (!stored) return list;
  auto member = stored->find("paths");
  if (member == stored->end()) return list;
  try {
    list = member->get<std::vector<std::string>>();
  } catch (const Json::exception& error) {
    throw CommandError(json_error_text(error));
  }
  // A longer stored list is cut to its first kMaxRecentProjects entries.
  if (list.size() > kMaxRecentProjects) list.resize(kMaxRecentProjects);
  return list;
}

void record_recent_project(HostContext& host, const std::string& token) {
  // The token table's lock is released before the recent-list lock is taken.
  const std::string path = find_token(host.state, token).path;
  host.state.recent_list.with([&](Empty&) {
    const std::string file = app_folder_file(host.paths, kRecentDocumentsFileName);
    std::vector<std::string> list = read_recent_projects(host.paths);
    // Any earlier entry with the identical string is removed and the path goes to the front, so
    // recording a listed project moves it up without duplicating it.
    list.erase(std::remove(list.begin(), list.end(), path), list.end());
    list.insert(list.begin(), path);
    if (list.size() > kMaxRecentProjects) list.resize(kMaxRecentProjects);
    // The read and the write happen under the same lock, so two concurrent records cannot lose
    // each other's entry.
    write_json_object_file(file, Json{{"paths", list}});
  });
}

Json open_recent_project(HostContext& host, const std::string& path) {
  const std::vector<std::string> list = read_recent_projects(host.paths);
  const fs::path wanted(path);
  // fs::path equality compares component by component, and only a listed path can be opened this
  // way.
  const bool listed = std::any_of(list.begin(), list.end(), [&](const std::string& entry) { return fs::path(entry) == wanted; });
  if (!listed) throw CommandError(kNotInRecentList);
  // The path must still be canonical, so a path whose links or folders now resolve elsewhere fails
  // with kProjectLocationChanged instead of opening another file.
  if (fs::path(canonical_path(path)) != wanted) throw CommandError(kProjectLocationChanged);
  return open_project_file(host, path);
}

}  // namespace orlix
