// Answers a request of the app scheme from the asset table: status, content
// type, body and headers (the content-security policy on HTML pages).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assets/asset_table.h"

namespace orlix {

struct AssetResponse {
  int status = 404;
  std::string reason = "Not Found";
  std::string content_type;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

// Recognises a content type from the bytes; "" when it cannot tell.
using ContentSniffer = std::function<std::string(std::string_view bytes)>;

// The content type for an asset path by its extension: html, js, css, json,
// txt and svg are fixed; any other file is sniffed, else
// "application/octet-stream".
std::string content_type_for(std::string_view key, std::string_view bytes,
                             const ContentSniffer& sniff);

// The asset key for a request path ("/editor/a%20b.js" -> "/editor/a b.js"),
// or "" when the path is not a valid key.
std::string asset_key_for_path(std::string_view request_path);

// `host` is the request URI's host; only the app's host is served.
AssetResponse respond_to_asset_request(const AssetTable& table, std::string_view host,
                                       std::string_view request_path,
                                       const ContentSniffer& sniff);

}  // namespace orlix
