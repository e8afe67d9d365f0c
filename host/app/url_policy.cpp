// Which addresses the app may open externally, show in its windows or accept
// requests from.
#include "app/url_policy.h"

#include "app/app_identity.h"

namespace orlix {

namespace {

// compare clamps the length, so a text shorter than the prefix compares unequal and gives false.
bool starts_with(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// ASCII-only lower-casing, independent of the C locale.
char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The scheme grammar: a letter first, then letters, digits, '+', '-' or '.'.
bool is_scheme_char(char c, bool first) {
  bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (first) return letter;
  return letter || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// The lower-cased scheme of an absolute address, or "" when there is none.
std::string scheme_of(const std::string& url) {
  std::string scheme;
  for (std::size_t i = 0; i < url.size(); ++i) {
    if (url[i] == ':') return i == 0 ? "" : scheme;
    if (!is_scheme_char(url[i], i == 0)) return "";
    scheme += ascii_lower(url[i]);
  }
  return "";
}

}  // namespace

std::string app_origin() { return std::string(kAppScheme) + "://" + kAppHost; }

// The trailing "/" keeps an origin that merely begins with the app origin's text from matching.
bool is_app_page(const std::string& uri) { return starts_with(uri, app_origin() + "/"); }

bool may_navigate_to(const std::string& uri) {
  if (is_app_page(uri)) return true;
  // Blob documents count only when created under the app's own origin.
  if (starts_with(uri, "blob:" + app_origin() + "/")) return true;
  // Exact matches only, so "about:blank#x" is refused.
  return uri == "about:blank" || uri == "about:srcdoc";
}

std::optional<std::string> refuse_external_address(const std::string& url) {
  // The quoted address is cut to 200 characters to keep the message short.
  const std::string refusal =
      "Only web (http, https), e-mail (mailto) and telephone (tel) addresses can be opened: " +
      url.substr(0, 200);
  for (char c : url) {
    auto byte = static_cast<unsigned char>(c);
    // Spaces, control characters and DEL anywhere refuse the address; bytes above 0x7f pass this
    // check.
    if (byte <= 0x20 || byte == 0x7f) return refusal;
  }
  const std::string scheme = scheme_of(url);
  if (scheme == "mailto" || scheme == "tel") {
    // Something must follow the colon: "mailto:" is refused, "mailto:a" allowed.
    return url.size() > scheme.size() + 1 ? std::nullopt : std::optional<std::string>(refusal);
  }
  if (scheme == "http" || scheme == "https") {
    const std::string rest = url.substr(scheme.size() + 1);
    if (!starts_with(rest, "//")) return refusal;
    std::size_t host_end = rest.find_first_of("/?#", 2);
    std::string authority = rest.substr(2, host_end == std::string::npos ? std::string::npos
                                                                        : host_end - 2);
    std::size_t at = authority.rfind('@');
    if (at != std::string::npos) authority = authority.substr(at + 1);
    if (authority.empty() || authority[0] == ':') return refusal;
    return std::nullopt;
  }
  // Every other scheme, and text without one, is refused.
  return refusal;
}

}  // namespace orlix
