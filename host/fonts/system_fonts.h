// The font families installed on the system, as fontconfig finds them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orlix {

// The family names of the scalable fonts a fontconfig configuration finds:
// the system's own configuration, or the one in `config_file`. Each family
// once (the first spelling met, compared ignoring ASCII case), sorted by name
// ignoring ASCII case. Throws CommandError when the configuration cannot be
// loaded.
std::vector<std::string> font_families(const std::optional<std::filesystem::path>& config_file = std::nullopt);

// The families of the system's own configuration.
std::vector<std::string> system_font_families();

}  // namespace orlix
