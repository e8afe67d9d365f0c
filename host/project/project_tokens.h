// Tokens: random version-4 UUIDs naming the file locations handed to the
// editor, each with the content hash the host last saw there.
#pragma once

#include <optional>
#include <string>

#include "app/host_context.h"
#include "project/content_hash.h"

namespace orlix {

inline constexpr const char* kNoProjectChosen = "Choose a project in the file dialog first.";

// A new random version-4 UUID in lower-case hyphenated form (36 characters).
std::string random_uuid_v4();

// Records `path` (already canonical) with its expected hash under a new
// token that no earlier location ever had, and returns the token.
std::string issue_token(EditorState& state, const std::string& path, const std::optional<ContentHash>& expected);

// The target of `token`, copied out of the table; unknown tokens fail with
// kNoProjectChosen.
ProjectTarget find_token(EditorState& state, const std::string& token);

}  // namespace orlix
