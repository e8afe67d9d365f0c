// Build-time tool: compresses every asset named in a manifest with Brotli
// and writes one blob plus a C++ index of (key, offset, compressed size,
// original size). Compressed files are cached by content hash, so a rebuild
// only compresses what changed.
//
//   orlix_pack_assets --manifest FILE --blob OUT.bin --index OUT.cpp --cache DIR [--quality N]
//
// Manifest: one asset per line, "key<TAB>source path"; keys start with "/".
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <brotli/encode.h>
#include <openssl/evp.h>

namespace fs = std::filesystem;

namespace {

struct Options {
  fs::path manifest, blob, index, cache;
  int quality = 11;
};

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void write_file(const fs::path& path, const std::string& bytes) {
  fs::path temporary = path;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + temporary.string());
  }
  fs::rename(temporary, path);
}

std::string sha256_hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("SHA-256 failed");
  }
  static const char* hex = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < length; ++i) {
    text += hex[digest[i] >> 4];
    text += hex[digest[i] & 15];
  }
  return text;
}

std::string compress(const std::string& bytes, int quality) {
  size_t size = BrotliEncoderMaxCompressedSize(bytes.size());
  if (size == 0) size = bytes.size() + 1024;
  std::string out(size, '\0');
  if (!BrotliEncoderCompress(quality, BROTLI_MAX_WINDOW_BITS, BROTLI_MODE_GENERIC, bytes.size(),
                             reinterpret_cast<const uint8_t*>(bytes.data()), &size,
                             reinterpret_cast<uint8_t*>(out.data()))) {
    throw std::runtime_error("Brotli compression failed");
  }
  out.resize(size);
  return out;
}

std::string compressed_with_cache(const std::string& bytes, const Options& options) {
  const fs::path cached = options.cache / (sha256_hex(bytes) + ".q" +
                                           std::to_string(options.quality) + ".br");
  std::error_code error;
  if (fs::exists(cached, error)) return read_file(cached);
  std::string packed = compress(bytes, options.quality);
  write_file(cached, packed);
  return packed;
}

// A C string literal that reproduces the key byte for byte.
std::string c_literal(const std::string& text) {
  std::string literal = "\"";
  for (unsigned char c : text) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 c == '/' || c == '.' || c == '_' || c == '-' || c == ' ';
    if (plain) {
      literal += static_cast<char>(c);
    } else {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\%03o", c);
      literal += escape;
    }
  }
  return literal + "\"";
}

Options parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string flag = argv[i];
    if (i + 1 >= argc) throw std::runtime_error("missing value after " + flag);
    std::string value = argv[++i];
    if (flag == "--manifest") options.manifest = value;
    else if (flag == "--blob") options.blob = value;
    else if (flag == "--index") options.index = value;
    else if (flag == "--cache") options.cache = value;
    else if (flag == "--quality") options.quality = std::stoi(value);
    else throw std::runtime_error("unknown option " + flag);
  }
  if (options.manifest.empty() || options.blob.empty() || options.index.empty() ||
      options.cache.empty()) {
    throw std::runtime_error("usage: --manifest FILE --blob OUT --index OUT --cache DIR");
  }
  if (options.quality < BROTLI_MIN_QUALITY || options.quality > BROTLI_MAX_QUALITY) {
    throw std::runtime_error("quality must be 0..11");
  }
  return options;
}

int run(const Options& options) {
  std::map<std::string, fs::path> sources;  // sorted by key, byte order
  std::istringstream manifest(read_file(options.manifest));
  std::string line;
  while (std::getline(manifest, line)) {
    if (line.empty()) continue;
    std::size_t tab = line.find('\t');
    if (tab == std::string::npos || tab == 0 || line[0] != '/') {
      throw std::runtime_error("bad manifest line: " + line);
    }
    std::string key = line.substr(0, tab);
    fs::path source = line.substr(tab + 1);
    auto inserted = sources.emplace(key, source);
    if (!inserted.second) {
      throw std::runtime_error("two files for the asset " + key + ": " +
                               inserted.first->second.string() + " and " + source.string());
    }
  }

  fs::create_directories(options.cache);
  std::string blob;
  std::ostringstream index;
  index << "// Generated by orlix_pack_assets; do not edit.\n"
        << "#include \"assets/embedded_assets.h\"\n\n"
        << "extern \"C\" const std::uint8_t orlix_asset_blob[];\n"
        << "extern \"C\" const std::uint8_t orlix_asset_blob_end[];\n\n"
        << "namespace orlix {\nnamespace {\n\n"
        << "const AssetEntry kEntries[] = {\n";
  for (const auto& [key, source] : sources) {
    std::string bytes = read_file(source);
    if (bytes.size() > std::numeric_limits<std::uint32_t>::max()) {
      throw std::runtime_error(source.string() + " is too large for the asset table");
    }
    std::string packed = compressed_with_cache(bytes, options);
    index << "    {" << c_literal(key) << ", " << blob.size() << "u, " << packed.size() << "u, "
          << bytes.size() << "u},\n";
    blob += packed;
  }
  if (sources.empty()) index << "    {\"/\", 0u, 0u, 0u},\n";  // keeps the array non-empty
  index << "};\n\n}  // namespace\n\n"
        << "const AssetTable& embedded_assets() {\n"
        << "  static const AssetTable table{kEntries, " << sources.size() << "u, orlix_asset_blob,\n"
        << "                                static_cast<std::size_t>(orlix_asset_blob_end - "
           "orlix_asset_blob)};\n"
        << "  return table;\n}\n\n}  // namespace orlix\n";

  write_file(options.blob, blob);
  write_file(options.index, index.str());
  std::cout << "Packed " << sources.size() << " assets into " << blob.size() << " bytes\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(parse(argc, argv));
  } catch (const std::exception& error) {
    std::cerr << "orlix_pack_assets: " << error.what() << "\n";
    return 1;
  }
}
