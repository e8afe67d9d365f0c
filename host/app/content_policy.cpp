// The Content-Security-Policy served with every HTML page of the editor.
#include "app/content_policy.h"

#include <utility>
#include <vector>

namespace orlix {

namespace {

std::string build_policy() {
  const std::string ipc = kIpcEndpointHost;
  // connect-src lets pages reach the channel's endpoint host over both http and https, besides
  // ipc:.
  const std::vector<std::pair<std::string, std::string>> directives = {
      {"default-src", "'self'"},
      {"connect-src", "'self' ipc: http://" + ipc + " https://" + ipc},
      {"img-src", "'self' data: blob:"},
      {"font-src", "'self' data:"},
      {"media-src", "'self' blob: data:"},
      {"style-src", "'self' 'unsafe-inline'"},
      {"script-src", "'self'"},
      {"object-src", "'none'"},
      {"frame-src", "'self' blob:"},
      {"base-uri", "'none'"},
      {"form-action", "'none'"},
  };
  std::string policy;
  for (const auto& directive : directives) {
    if (!policy.empty()) policy += "; ";
    policy += directive.first + " " + directive.second;
  }
  return policy;
}

}  // namespace

const std::string& content_security_policy() {
  // A function-local static is built on the first call only, with thread-safe initialisation, and
  // every later call returns the same string.
  static const std::string policy = build_policy();
  return policy;
}

}  // namespace orlix
