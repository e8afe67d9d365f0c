// Which addresses the app may open externally, show in its windows or accept
// requests from.
#pragma once

#include <optional>
#include <string>

namespace orlix {

// The origin every editor page is served from: "orlix://app".
std::string app_origin();

// True for pages served by the app itself (orlix://app/...).
bool is_app_page(const std::string& uri);

// Whether a frame of the app's windows may navigate to `uri`: the app's own
// pages, blob documents the app created, and about:blank / about:srcdoc.
bool may_navigate_to(const std::string& uri);

// The opener hands only http, https, mailto and tel addresses to the system;
// anything else is refused with the returned message.
std::optional<std::string> refuse_external_address(const std::string& url);

}  // namespace orlix
