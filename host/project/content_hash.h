// SHA-256 of file contents: the expected content a token remembers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace orlix {

using ContentHash = std::array<std::uint8_t, 32>;

ContentHash content_hash(const std::uint8_t* data, std::size_t size);
ContentHash content_hash(const std::vector<std::uint8_t>& bytes);

// The same digest over content that arrives in pieces.
class ContentHasher {
 public:
  ContentHasher();
  ~ContentHasher();
  ContentHasher(const ContentHasher&) = delete;
  ContentHasher& operator=(const ContentHasher&) = delete;

  void update(const std::uint8_t* data, std::size_t size);
  ContentHash finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace orlix
