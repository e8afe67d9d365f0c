// Answers a request of the app scheme from the asset table.
#include "assets/asset_response.h"

#include <exception>

#include "app/app_identity.h"
#include "app/content_policy.h"

namespace orlix {

namespace {

// The extension is what follows the last dot, but only when that dot lies after the last slash.
// For example, "/a.b/c" yields "" and "/x/App.JS" yields "js".
std::string lower_extension(std::string_view key) {
  std::size_t slash = key.rfind('/');
  std::size_t dot = key.rfind('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return "";
  std::string extension(key.substr(dot + 1));
  for (char& c : extension) {
    // Only ASCII letters are lowered.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return extension;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

AssetResponse not_found() {
  AssetResponse response;
  response.status = 404;
  response.reason = "Not Found";
  response.content_type = "text/plain";
  response.body = "Not found";
  return response;
}

}  // namespace

std::string content_type_for(std::string_view key, std::string_view bytes,
                             const ContentSniffer& sniff) {
  const std::string extension = lower_extension(key);
  if (extension == "html") return "text/html";
  if (extension == "js") return "text/javascript";
  if (extension == "css") return "text/css";
  if (extension == "json") return "application/json";
  if (extension == "txt") return "text/plain";
  if (extension == "svg") return "image/svg+xml";
  // An empty sniffer function counts as "cannot tell".
  std::string sniffed = sniff ? sniff(bytes) : std::string();
  return sniffed.empty() ? "application/octet-stream" : sniffed;
}

std::string asset_key_for_path(std::string_view request_path) {
  // A key must begin with '/', matching the asset table's keys.
  if (request_path.empty() || request_path[0] != '/') return "";
  std::string key;
  key.reserve(request_path.size());
  for (std::size_t i = 0; i < request_path.size(); ++i) {
    char c = request_path[i];
    if (c == '%') {
      // A '%' needs two characters after it; for example, "/a%4" is refused.
      if (i + 2 >= request_path.size()) return "";
      int high = hex_value(request_path[i + 1]);
      int low = hex_value(request_path[i + 2]);
      if (high < 0 || low < 0) return "";
      // A decoded character joins the key as it is, so "%2F" becomes a real slash in the key.
      c = static_cast<char>(high * 16 + low);
      i += 2;
    }
    // A NUL byte, literal or decoded, makes the path invalid.
    if (c == '\0') return "";
    key += c;
  }
  return key;
}

AssetResponse respond_to_asset_request(const AssetTable& table, std::string_view host,
                                       std::string_view request_path,
                                       const ContentSniffer& sniff) {
  // Requests for any other host get the same 404 as a missing asset.
  if (host != kAppHost) return not_found();
  const std::string key = asset_key_for_path(request_path);
  if (key.empty()) return not_found();
  std::optional<std::string> bytes;
  try {
    // `read_asset` throws only when a compiled-in asset fails to decode, which is answered as a
    // 500 with that message.
    bytes = read_asset(table, key);
  } catch (const std::exception& error) {
    AssetResponse broken;
    broken.status = 500;
    broken.reason = "Internal Server Error";
    broken.content_type = "text/plain";
    broken.body = error.what();
    return broken;
  }
  if (!bytes) return not_found();

  AssetResponse response;
  response.status = 200;
  response.reason = "OK";
  response.content_type = content_type_for(key, *bytes, sniff);
  response.body = std::move(*bytes);
  // The content-security policy header is attached only to responses typed as HTML.
  if (response.content_type == "text/html") {
    response.headers.emplace_back("Content-Security-Policy", content_security_policy());
  }
  return response;
}

}  // namespace orlix
