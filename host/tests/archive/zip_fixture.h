// Test support for the archive area: builds small ZIP archives byte by byte in
// the layout the editor writes, with room to declare sizes that lie, and
// compresses data as raw DEFLATE.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace orlix::test {

// Level 9 with window bits -15 gives raw deflate. Because the output buffer is deflateBound in
// size, a single Z_FINISH call must finish the stream, otherwise this throws; empty input still
// gives a finished stream.
inline std::string raw_deflate(const std::string& data) {
  z_stream stream{};
  if (deflateInit2(&stream, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflateInit2");
  std::string out(deflateBound(&stream, data.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  if (deflate(&stream, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// The CRC and the compressed size always come from the real data; declared_size and method
// override only what the headers claim.
struct ZipEntry {
  std::string name;
  std::string data;                             // uncompressed content
  bool deflated = false;                        // method 8 instead of 0
  std::optional<std::uint32_t> declared_size;   // uncompressed size to claim instead of the real one
  // The same flags are written into both the local header and the directory record.
  std::uint16_t flags = 0x0800;                 // general purpose flags (0x0001: encrypted)
  std::optional<std::uint16_t> method;          // method number to claim instead of 0 or 8
};

// Entries are written in the order they were added, and duplicate names are kept. build() writes
// each local header with its body while it collects the directory records, then appends the
// directory and the end record.
class ZipBuilder {
 public:
  ZipBuilder& add(ZipEntry entry) {
    entries_.push_back(std::move(entry));
    return *this;
  }
  // This overload cannot set flags or method; use the ZipEntry overload for those.
  ZipBuilder& add(std::string name, std::string data, bool deflated = false,
                  std::optional<std::uint32_t> declared_size = std::nullopt) {
    ZipEntry entry;
    entry.name = std::move(name);
    entry.data = std::move(data);
    entry.deflated = deflated;
    entry.declared_size = declared_size;
    return add(std::move(entry));
  }

  std::string build() const {
    std::string out;
    std::string directory;
    for (const ZipEntry& entry : entries_) {
      // The CRC is taken over the uncompressed data, as ZIP requires, even when the body is
      // deflated.
      const std::string body = entry.deflated ? raw_deflate(entry.data) : entry.data;
      const std::uint32_t crc = static_cast<std::uint32_t>(
          crc32(0, reinterpret_cast<const Bytef*>(entry.data.data()), static_cast<uInt>(entry.data.size())));
      const std::uint32_t size = entry.declared_size.value_or(static_cast<std::uint32_t>(entry.data.size()));
      const std::uint16_t method = entry.method.value_or(entry.deflated ? 8 : 0);
      // This is where this entry's local header starts; the directory record stores it so a reader
      // can find the entry. It is 32-bit like every size here.
      const std::uint32_t offset = static_cast<std::uint32_t>(out.size());

      put32(out, 0x04034b50);
      // The local header holds version 20, flags, method, time, date, CRC, compressed size,
      // claimed size, name length and a zero extra length.
      put16(out, 20);
      put16(out, entry.flags);
      put16(out, method);
      put16(out, 0);       // time
      put16(out, 0x21);    // 1980-01-01
      put32(out, crc);
      put32(out, static_cast<std::uint32_t>(body.size()));
      put32(out, size);
      put16(out, static_cast<std::uint16_t>(entry.name.size()));
      put16(out, 0);
      out += entry.name;
      out += body;

      put32(directory, 0x02014b50);
      // The directory record repeats the local fields after the made-by and needed versions, both
      // 20.
      put16(directory, 20);
      put16(directory, 20);
      put16(directory, entry.flags);
      put16(directory, method);
      put16(directory, 0);
      put16(directory, 0x21);
      put32(directory, crc);
      put32(directory, static_cast<std::uint32_t>(body.size()));
      put32(directory, size);
      put16(directory, static_cast<std::uint16_t>(entry.name.size()));
      // The twelve zero bytes cover the extra and comment lengths, the disk number, and the
      // internal and external attributes (2 + 2 + 2 + 2 + 4).
      directory.append(12, '\0');
      put32(directory, offset);
      directory += entry.name;
    }
    const std::uint32_t directory_offset = static_cast<std::uint32_t>(out.size());
    out += directory;
    put32(out, 0x06054b50);
    // The end record holds two zero disk numbers, the entry count twice, then the directory size
    // and offset; counts are cast to 16 bits, so keep entries below 65,536.
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<std::uint16_t>(entries_.size()));
    put16(out, static_cast<std::uint16_t>(entries_.size()));
    put32(out, static_cast<std::uint32_t>(directory.size()));
    put32(out, directory_offset);
    put16(out, 0);
    return out;
  }

  // A package holding the three required entries (as small JSON texts).
  static ZipBuilder project() {
    // The entries are added in project_entries order: manifest, document, evidence.
    ZipBuilder zip;
    for (const auto& [name, text] : project_entries()) zip.add(name, text);
    return zip;
  }
  static std::vector<std::pair<std::string, std::string>> project_entries() {
    return {{"manifest.json", "{\n  \"schema\": \"orlix.write\"\n}\n"},
            {"document.json", "{\n  \"blocks\": []\n}\n"},
            {"creation-evidence.json", "{\n  \"events\": []\n}\n"}};
  }

 private:
  // All fields are little-endian, low byte first.
  static void put16(std::string& out, std::uint16_t value) {
    out += static_cast<char>(value & 0xff);
    out += static_cast<char>(value >> 8);
  }
  static void put32(std::string& out, std::uint32_t value) {
    put16(out, static_cast<std::uint16_t>(value & 0xffff));
    put16(out, static_cast<std::uint16_t>(value >> 16));
  }

  std::vector<ZipEntry> entries_;
};

}  // namespace orlix::test
