// Shared host state: the one EditorState record, KeyAccess, the folders the
// host uses and the platform services. Created once before the window opens.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/guarded.h"

namespace orlix {

class PlatformServices;  // platform/platform_services.h

// A file location handed to the editor under a token.
struct ProjectTarget {
  std::string path;                                   // canonical path
  std::optional<std::array<std::uint8_t, 32>> sha256;  // content when last read or written
};

struct EditorState {
  Guarded<std::map<std::string, ProjectTarget>> tokens;       // token -> target
  Guarded<std::optional<std::string>> launch_project;         // handed out once
  Guarded<std::map<std::string, std::string>> document_jobs;  // window label -> JSON payload
  Guarded<std::map<std::string, int>> pdf_waiters;            // window label -> waiter id (print area)
  Guarded<Empty> recent_list;                                 // serialises recent-documents.json
  Guarded<Empty> write_lock;                                  // held for a whole write_project
  std::atomic<bool> dirty{false};                             // read by the close guard
};

struct HostPaths {
  std::filesystem::path config_home;  // XDG config folder
  std::filesystem::path app_folder;   // config_home / application identifier; never created at start-up
};

struct HostContext {
  EditorState state;
  Guarded<Empty> key_access;  // held while loading, creating or using the signing identity
  // Evidence payloads signed or verified lately, newest last, as
  // {SHA-256 hex, payload}: a save continues the last one instead of
  // sending the whole record again (evidence/payload_cache.h).
  Guarded<std::vector<std::pair<std::string, std::string>>> evidence_payloads;
  HostPaths paths;
  PlatformServices* platform = nullptr;  // null in tests that need no platform
};

}  // namespace orlix
