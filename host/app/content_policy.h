// The Content-Security-Policy served with every HTML page of the editor.
#pragma once

#include <string>

namespace orlix {

// The page-to-host channel's endpoint as named in connect-src.
inline constexpr const char* kIpcEndpointHost = "velar.localhost";

const std::string& content_security_policy();

}  // namespace orlix
