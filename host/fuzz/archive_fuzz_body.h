// One fuzzing step for the host's package reading: the archive check every
// opened or written project goes through, and the inflation of one entry
// (decompress_package_entry). Shared by the libFuzzer target and the
// fixed-seed pass the unit tests run. Returns a description of a broken
// promise, or nothing; crashes and hangs are the fuzzer's to find.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "archive/entry_inflation.h"
#include "archive/project_archive_check.h"

namespace orlix::fuzz {

inline std::optional<std::string> archive_step(const std::uint8_t* data, std::size_t size) {
  const std::optional<std::string> complaint = check_project_archive(data, size);
  if (complaint && complaint->empty()) return "the archive check refused with an empty message";
  if (size > kMaxProjectFileBytes && complaint != std::optional<std::string>(kProjectFileTooLarge)) {
    return "an oversized file was not refused for its size";
  }

  // The first four bytes declare the inflated size (kept small so a run stays
  // quick); the rest is taken as raw DEFLATE data.
  if (size < 4) return std::nullopt;
  const std::uint64_t declared = (static_cast<std::uint64_t>(data[0]) | (static_cast<std::uint64_t>(data[1]) << 8) |
                                  (static_cast<std::uint64_t>(data[2]) << 16)) &
                                 0xfffff;
  const InflatedEntry inflated = inflate_raw_entry(data + 4, size - 4, declared);
  if (inflated.bytes) {
    if (inflated.bytes->size() != declared) return "an entry was inflated to another size than declared";
    if (!inflated.error.empty()) return "an inflated entry also carries an error";
  } else if (inflated.error.empty()) {
    return "an entry failed to inflate without a message";
  }
  return std::nullopt;
}

}  // namespace orlix::fuzz
