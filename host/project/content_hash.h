// SHA-256 of file contents: the expected content a token remembers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace orlix {

using ContentHash = std::array<std::uint8_t, 32>;

ContentHash content_hash(const std::uint8_t* data, std::size_t size);
ContentHash content_hash(const std::vector<std::uint8_t>& bytes);

}  // namespace orlix
