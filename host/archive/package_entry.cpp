// One entry of a package held in memory; see package_entry.h.
#include "archive/package_entry.h"

#include <zlib.h>

#include <cstring>

#include "app/command_table.h"
#include "archive/entry_inflation.h"

namespace orlix {

namespace {

constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kCentralSize = 46;
constexpr std::size_t kLocalSize = 30;

// ZIP integers are little-endian; the low byte comes first.
std::uint32_t u16(const std::uint8_t* p) { return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8); }
std::uint32_t u32(const std::uint8_t* p) { return u16(p) | (u16(p + 2) << 16); }

}  // namespace

std::string package_entry_missing(const std::string& name) {
  return "The project package has no " + name + " entry.";
}

PackageEntry read_package_entry(const std::uint8_t* data, std::size_t size, const std::string& name) {
  if (size < kEndSize) throw CommandError(kPackageDirectoryDamaged);
  // The end record sits in the last 22 + 65,535 bytes (its comment can be that long).
  std::size_t end = size - kEndSize + 1;
  // The scan goes down to this offset inclusive, or to the start of a file too short to hold a
  // maximal comment.
  const std::size_t lowest = size > kEndSize + 65535 ? size - kEndSize - 65535 : 0;
  bool found = false;
  // The scan starts at size − 22, the last place a full end record fits, and moves backward, so
  // the signature nearest the end wins.
  while (end-- > lowest) {
    if (u32(data + end) == kEndSignature) {
      found = true;
      break;
    }
  }
  if (!found) throw CommandError(kPackageDirectoryDamaged);
  // These are the end record's total entry count, directory size and directory offset, at offsets
  // 10, 12 and 16.
  const std::uint32_t count = u16(data + end + 10);
  const std::uint64_t directory_size = u32(data + end + 12);
  const std::uint64_t directory_offset = u32(data + end + 16);
  // The directory must lie wholly before the end record.
  if (directory_offset + directory_size > end) throw CommandError(kPackageDirectoryDamaged);
  std::uint64_t at = directory_offset;
  for (std::uint32_t i = 0; i < count; ++i) {
    // Every central header must fit before the end record and carry its signature; a bad one fails
    // the whole read, even if it comes after the name sought.
    if (at + kCentralSize > end || u32(data + at) != kCentralSignature) throw CommandError(kPackageDirectoryDamaged);
    const std::uint8_t* header = data + at;
    const std::size_t name_length = u16(header + 28);
    // The next header follows the 46 fixed bytes plus this header's name, extra field and comment,
    // whose lengths sit at offsets 28, 30 and 32.
    const std::uint64_t next = at + kCentralSize + name_length + u16(header + 30) + u16(header + 32);
    if (next > end) throw CommandError(kPackageDirectoryDamaged);
    // Names are compared byte for byte with their exact length, so the first matching directory
    // entry is the one returned.
    if (name_length != name.size() || std::memcmp(header + kCentralSize, name.data(), name_length) != 0) {
      at = next;
      continue;
    }
    // Bit 0 of the general-purpose flags marks an encrypted entry.
    if (u16(header + 8) & 1) throw CommandError(kPackageEntryEncrypted);
    const std::uint32_t method = u16(header + 10);
    PackageEntry entry;
    entry.crc32 = u32(header + 16);
    const std::uint64_t compressed = u32(header + 20);
    const std::uint64_t declared = u32(header + 24);
    const std::uint64_t local = u32(header + 42);
    // The local header offset is checked against the whole buffer before its signature and lengths
    // are read.
    if (local + kLocalSize > size || u32(data + local) != kLocalSignature) throw CommandError(kPackageEntryDamaged);
    // Data begins after the 30-byte local header plus the local name and extra lengths, which can
    // differ from the central ones.
    const std::uint64_t start = local + kLocalSize + u16(data + local + 26) + u16(data + local + 28);
    if (start + compressed > size) throw CommandError(kPackageEntryDamaged);
    if (method == 0) {
      // A stored entry has no compression, so both sizes must agree.
      if (compressed != declared) throw CommandError(kPackageEntryDamaged);
      entry.bytes.assign(data + start, data + start + compressed);
    } else if (method == 8) {
      if (declared > kMaxInflatedEntryBytes) throw CommandError(kEntryTooLarge);
      InflatedEntry inflated = inflate_raw_entry(data + start, static_cast<std::size_t>(compressed), declared);
      if (!inflated.bytes) throw CommandError(inflated.error);
      entry.bytes = std::move(*inflated.bytes);
    } else {
      throw CommandError(kPackageEntryMethod);
    }
    // The CRC is seeded with zlib's initial value and covers the final bytes, whether stored or
    // inflated.
    const uLong crc = crc32_z(crc32(0L, Z_NULL, 0), entry.bytes.data(), entry.bytes.size());
    if (static_cast<std::uint32_t>(crc) != entry.crc32) throw CommandError(kPackageEntryCrc);
    return entry;
  }
  // This is reached when `count` headers have been read with no match, which includes an empty
  // directory.
  throw CommandError(package_entry_missing(name));
}

}  // namespace orlix
