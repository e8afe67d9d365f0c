// The search of the local reference library (Zotero's local web API on
// 127.0.0.1): one HTTP/1.0 GET with the search text form-encoded into the
// request target, 4-second limits on connecting, sending and receiving the
// whole answer, and at most 4 MiB of response. A failure is a LibrarySearchError
// whose text is one of the three codes the editor translates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace orlix {

inline constexpr std::uint16_t kLocalLibraryPort = 23119;
inline constexpr std::size_t kLocalLibraryResponseLimit = 4 * 1024 * 1024;
inline constexpr std::size_t kLocalLibraryShownItems = 25;

inline constexpr const char* kLibraryUnavailable = "zoteroUnavailable";
inline constexpr const char* kLibraryApiDisabled = "zoteroLocalApiDisabled";
inline constexpr const char* kLibraryResponseInvalid = "zoteroResponseInvalid";

class LibrarySearchError : public std::runtime_error {
 public:
  explicit LibrarySearchError(const char* code) : std::runtime_error(code) {}
};

// application/x-www-form-urlencoded: letters, digits and - . _ * as they are,
// a space as "+", every other byte as %XX (upper-case hex). Nothing of the
// text can end the request line or start a header.
std::string form_encode(std::string_view text);

// The exact request bytes for a search text.
std::string library_request(std::string_view query, std::uint16_t port = kLocalLibraryPort);

// {items, more} from a whole response (status line, headers, body); throws
// LibrarySearchError.
nlohmann::json parse_library_response(std::string_view response);

// Connects, sends, reads and parses. `port` exists for tests that run their
// own server on the loopback interface; the command always uses the default.
nlohmann::json search_local_library(std::string_view query, std::uint16_t port = kLocalLibraryPort);

}  // namespace orlix
