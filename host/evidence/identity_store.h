// Where the local signing identity lives and how it is found, loaded and
// created. Every function here expects the caller to hold KeyAccess.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/host_context.h"
#include "evidence/stored_key.h"

namespace orlix {

inline constexpr const char* kUnknownPath = "unknown path";
inline constexpr const char* kNoIdentityFolder = "No directory for the signing identity.";
inline constexpr const char* kIdentityUnavailable = "The Orlix Write signing identity is unavailable.";
inline constexpr const char* kIdentityMismatch = "The local signing identity does not match its public key.";
inline constexpr const char* kInvalidPublicKey = "Invalid local public key.";
inline constexpr const char* kInvalidSigningKey = "Invalid local signing key.";
inline constexpr const char* kInvalidIdentity = "Invalid local signing identity.";
inline constexpr const char* kIdentityDisappeared = "The local signing identity disappeared.";

// The candidate files in search order: the application folder, then the two
// older folders "Orlix Write" and "orlix-write" in the config folder. Throws
// CommandError("unknown path") when either folder is not known.
std::vector<std::filesystem::path> identity_locations(const HostPaths& paths);

struct LoadedIdentity {
  enum class Status { Loaded, NotFound, Failed };
  Status status = Status::NotFound;
  StoredKey key;        // when Loaded
  std::string message;  // when Failed
};

// Reads and checks one candidate file.
LoadedIdentity load_identity(const std::filesystem::path& location);

// Creates a new identity at `location` (never replacing a file there; if one
// appeared meanwhile, that one is loaded and returned). Throws CommandError.
StoredKey create_identity(const std::filesystem::path& location);

// The identity with signer id `wanted`, or with none wanted the first one
// found, created at the first location when there is none. Throws CommandError.
StoredKey find_identity(const std::vector<std::filesystem::path>& locations,
                        const std::optional<std::string>& wanted);

}  // namespace orlix
