// The file name the save dialog proposes for a title and a save kind.
#pragma once

#include <string>

namespace orlix {

// The title trimmed of white space, every trailing "." + kind removed, cut to
// 100 characters, control characters and \ / : * ? " < > | replaced by "_",
// trimmed again ("Document" when nothing is left), then "." + kind appended.
std::string proposed_save_name(const std::string& title, const std::string& kind);

}  // namespace orlix
