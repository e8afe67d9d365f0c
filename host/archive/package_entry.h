// Reading one named entry out of a project package the host holds: the
// central directory is searched for the name, the local header followed to
// the data, which is inflated (or taken as stored) to exactly its declared
// size and checked against its CRC-32.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orlix {

inline constexpr const char* kPackageDirectoryDamaged = "Damaged ZIP central directory.";
inline constexpr const char* kPackageEntryDamaged = "Damaged archive entry.";
inline constexpr const char* kPackageEntryEncrypted = "Encrypted packages are unsupported.";
inline constexpr const char* kPackageEntryMethod = "Unsupported ZIP compression method.";
inline constexpr const char* kPackageEntryCrc = "Archive entry CRC-32 mismatch.";

// "The project package has no NAME entry."
std::string package_entry_missing(const std::string& name);

struct PackageEntry {
  std::vector<std::uint8_t> bytes;
  std::uint32_t crc32 = 0;  // as the central directory declares it
};

// The entry's bytes; throws CommandError with one of the messages above.
PackageEntry read_package_entry(const std::uint8_t* data, std::size_t size, const std::string& name);

}  // namespace orlix
