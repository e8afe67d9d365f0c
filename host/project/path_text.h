// Paths as the project commands see them: canonical form, UTF-8 validity for
// everything reported to the editor, extensions and the system's wording of
// failures.
#pragma once

#include <string>
#include <string_view>

namespace orlix {

inline constexpr const char* kInvalidUtf8Path = "path contains invalid UTF-8 characters";

// True when `text` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool is_valid_utf8(std::string_view text);

// Returns `path` when it is valid UTF-8, else throws CommandError with
// kInvalidUtf8Path: such a path cannot be reported to the editor.
const std::string& require_utf8_path(const std::string& path);

// The extension of the last path component without its dot: "" when there is
// none ("essay", "essay.", ".owrite").
std::string extension_of(const std::string& path);

std::string ascii_lower(std::string text);
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);

// The system's sentence for an errno value.
std::string system_message(int error);

// The canonical form of `path` (links, "." and ".." resolved; the file must
// exist). Throws CommandError with the system's message.
std::string canonical_path(const std::string& path);

}  // namespace orlix
