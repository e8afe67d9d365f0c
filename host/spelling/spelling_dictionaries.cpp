/*
 * Spell-checks and suggests words for three languages using Hunspell engines built on first use
 * from the asset table. Each language has a slot holding a mutex and an engine pointer. load,
 * misspelt and suggest map the code to its slot, take that slot's lock and call engine. engine
 * reads the .aff and .dic assets, converts the Latin-2 pair to UTF-8, and writes each file as a
 * private copy under proofing in the cache folder, named after a hash of its content. It then
 * builds Hunspell from those paths. Calls for one language run one at a time, while different
 * languages proceed in parallel.
 */
#include "spelling/spelling_dictionaries.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <sstream>
#include <system_error>

#include <hunspell.hxx>
#include <openssl/evp.h>

#include "app/command_table.h"

namespace orlix {

namespace {

// One row per language; the row's position is the slot index.
struct Source {
  const char* code;
  const char* name;  // file name under /editor/assets/proofing/
  bool latin2;       // stored as ISO-8859-2, handed to Hunspell as UTF-8
};

constexpr std::array<Source, 3> kSources{{
    {"en", "en_US", false},
    {"hr", "hr_HR", false},
    {"sl", "sl_SI", true},
}};

// Returns kSources.size() for an unknown code, which known and slot treat as not found.
std::size_t index_of(const std::string& lang) {
  for (std::size_t i = 0; i < kSources.size(); ++i) {
    if (lang == kSources[i].code) return i;
  }
  return kSources.size();
}

// The JSON dump quotes and escapes the code, so any text the caller sent shows readably in the
// error message.
std::string quoted(const std::string& text) { return Json(text).dump(); }

// Gives the digest as lower-case hex, 64 characters for SHA-256; engine uses the first 16.
std::string sha256_hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("SHA-256 failed");
  }
  static const char* hex = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < length; ++i) {
    text.push_back(hex[digest[i] >> 4]);
    text.push_back(hex[digest[i] & 15]);
  }
  return text;
}

// The first line that begins with SET names UTF-8 instead.
std::string with_utf8_set_line(const std::string& text) {
  // Example: the line "SET ISO8859-2\r\n" becomes "SET UTF-8\r\n", because only the text before a
  // trailing CR is replaced. Text with no SET line is returned unchanged.
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    // Only the first three characters of each line are compared.
    if (text.compare(start, 3, "SET") == 0) {
      std::size_t stop = end;
      if (stop > start && text[stop - 1] == '\r') --stop;
      return text.substr(0, start) + "SET UTF-8" + text.substr(stop);
    }
    // After the last line, end equals the size, so start passes it and the loop stops.
    start = end + 1;
  }
  return text;
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // An unreadable file gives an empty string, which only makes ensure_private_file's comparison
  // fail and rewrite the file.
  if (!in) return {};
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes `bytes` to `path` unless the file already holds exactly them: a
// private temporary file (mode 0600) in the same folder moved over the name.
bool ensure_private_file(const std::filesystem::path& path, const std::string& bytes) {
  std::error_code ec;
  // The size check comes first, so a file that cannot match is never read.
  if (std::filesystem::is_regular_file(path, ec) && std::filesystem::file_size(path, ec) == bytes.size() &&
      read_file(path) == bytes) {
    return true;
  }
  std::random_device random;
  const std::filesystem::path temp =
      path.parent_path() / ("." + path.filename().string() + "." + std::to_string(random()) + ".tmp");
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  // fsync runs before rename, so the final name never refers to a file whose bytes are not yet on
  // disk.
  const bool complete = written == bytes.size() && ::fsync(fd) == 0;
  ::close(fd);
  // On any failure the temporary file is removed and false is returned; the caller turns that into
  // "Dictionary unavailable".
  if (!complete || std::rename(temp.c_str(), path.c_str()) != 0) {
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

}  // namespace

// Bytes below 0xA0 keep their value, covering ASCII and the C1 controls, and the rest come from
// the table. For example, 0xA9 is kHigh[9] = 0x0160, which is written as C5 A0.
std::string latin2_to_utf8(const std::string& bytes) {
  // ISO-8859-2 0xA0..0xFF as Unicode code points.
  static const char16_t kHigh[96] = {
      0x00A0, 0x0104, 0x02D8, 0x0141, 0x00A4, 0x013D, 0x015A, 0x00A7, 0x00A8, 0x0160, 0x015E, 0x0164,
      0x0179, 0x00AD, 0x017D, 0x017B, 0x00B0, 0x0105, 0x02DB, 0x0142, 0x00B4, 0x013E, 0x015B, 0x02C7,
      0x00B8, 0x0161, 0x015F, 0x0165, 0x017A, 0x02DD, 0x017E, 0x017C, 0x0154, 0x00C1, 0x00C2, 0x0102,
      0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
      0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170,
      0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
      0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3,
      0x00F4, 0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9};
  std::string out;
  // Reserves an extra eighth as an estimate for two-byte output; the string grows further if
  // needed.
  out.reserve(bytes.size() + bytes.size() / 8);
  for (const unsigned char c : bytes) {
    const unsigned code = c < 0x80 ? c : c < 0xA0 ? c : kHigh[c - 0xA0];
    if (code < 0x80) {
      out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (code >> 6)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (code >> 12)));
      out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }
  return out;
}

// The mutex guards both building the engine and every call on it, so one engine is never used by
// two threads at once.
struct SpellingDictionaries::Checker {
  std::mutex lock;
  std::unique_ptr<Hunspell> engine;
};

SpellingDictionaries::SpellingDictionaries(const AssetTable& assets, std::filesystem::path cache_folder)
    : assets_(assets), folder_(std::move(cache_folder) / "proofing") {
  // Each slot gets its Checker here, so checkers_ never changes afterwards and can be indexed
  // without a lock.
  for (auto& checker : checkers_) checker = std::make_unique<Checker>();
}

SpellingDictionaries::~SpellingDictionaries() = default;

// Must list the same codes as kSources.
const std::vector<std::string>& SpellingDictionaries::languages() {
  static const std::vector<std::string> codes{"en", "hr", "sl"};
  return codes;
}

// Static and loads nothing; it only tells whether a slot exists for the code.
bool SpellingDictionaries::known(const std::string& lang) { return index_of(lang) < kSources.size(); }

// Throws for an unknown code before any lock is taken.
std::size_t SpellingDictionaries::slot(const std::string& lang) {
  const std::size_t index = index_of(lang);
  if (index >= kSources.size()) {
    throw CommandError("No spelling dictionary for the language " + quoted(lang) + ".");
  }
  return index;
}

// Called with the checker's lock held.
Hunspell& SpellingDictionaries::engine(std::size_t index) {
  Checker& found = *checkers_[index];
  // Built once per language; later calls reuse the same engine.
  if (found.engine) return *found.engine;
  const Source& source = kSources[index];
  const std::string unavailable = std::string("Dictionary unavailable: ") + source.code;
  std::filesystem::path paths[2];
  const char* extensions[2] = {".aff", ".dic"};
  std::error_code ec;
  // Errors are ignored here; a folder that cannot be made or restricted surfaces as a failed write
  // in ensure_private_file.
  std::filesystem::create_directories(folder_, ec);
  // owner_all sets the folder to 0700, so only the owner can list or change the copies.
  std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, ec);
  for (int i = 0; i < 2; ++i) {
    std::optional<std::string> bytes;
    try {
      // Any exception from read_asset counts as a missing asset.
      bytes = read_asset(assets_, std::string("/editor/assets/proofing/") + source.name + extensions[i]);
    } catch (const std::exception&) {
      bytes.reset();
    }
    if (!bytes) throw CommandError(unavailable);
    // The Latin-2 text is converted and its SET line rewritten, so Hunspell reads this copy as
    // UTF-8.
    std::string text = source.latin2 ? with_utf8_set_line(latin2_to_utf8(*bytes)) : std::move(*bytes);
    // The name carries 16 hex digits of the hash of the written text. A changed asset therefore
    // gets a new file, while an unchanged one finds its copy and is not rewritten; for example,
    // "sl_SI-" followed by 16 hex digits and ".aff".
    paths[i] = folder_ / (std::string(source.name) + "-" + sha256_hex(text).substr(0, 16) + extensions[i]);
    if (!ensure_private_file(paths[i], text)) throw CommandError(unavailable);
  }
  // Hunspell reads from file paths, which is why the copies are written to disk first.
  auto engine = std::make_unique<Hunspell>(paths[0].c_str(), paths[1].c_str());
  // Every copy is written as UTF-8; an affix file that did not load leaves
  // the engine on its default 8-bit encoding.
  if (engine->get_dict_encoding() != "UTF-8") throw CommandError(unavailable);
  // The engine is stored only after every check, so a failure leaves the slot empty and the next
  // call tries again.
  found.engine = std::move(engine);
  return *found.engine;
}

// Builds the engine without checking any word, so that an unknown or unavailable language reports
// its error.
void SpellingDictionaries::load(const std::string& lang) {
  const std::size_t index = slot(lang);
  std::lock_guard<std::mutex> hold(checkers_[index]->lock);
  engine(index);
}

std::vector<std::string> SpellingDictionaries::misspelt(const std::string& lang, const std::vector<std::string>& words) {
  const std::size_t index = slot(lang);
  std::lock_guard<std::mutex> hold(checkers_[index]->lock);
  Hunspell& checker = engine(index);
  std::vector<std::string> wrong;
  for (const std::string& word : words) {
    // Order and duplicates are kept; spelling_check relies on this when it merges the long words
    // back in.
    if (!checker.spell(word)) wrong.push_back(word);
  }
  return wrong;
}

std::vector<std::string> SpellingDictionaries::suggest(const std::string& lang, const std::string& word, std::size_t limit) {
  const std::size_t index = slot(lang);
  std::lock_guard<std::mutex> hold(checkers_[index]->lock);
  std::vector<std::string> list = engine(index).suggest(word);
  // The list is cut to the limit only after the engine has produced all its suggestions.
  if (list.size() > limit) list.resize(limit);
  return list;
}

}  // namespace orlix
