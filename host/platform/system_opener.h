// Opens an address with the desktop's default handler.
#pragma once

#include <optional>
#include <string>

namespace orlix {

// Returns the failure's message, or nothing once the handler was started.
std::optional<std::string> open_with_system(const std::string& url);

}  // namespace orlix
