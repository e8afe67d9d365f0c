// Opens an address with the desktop's default handler.
#include "platform/system_opener.h"

#include <gio/gio.h>

namespace orlix {

std::optional<std::string> open_with_system(const std::string& url) {
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) return std::nullopt;
  std::string message = "The address could not be opened";
  if (error != nullptr) {
    message += std::string(": ") + error->message;
    g_error_free(error);
  }
  return message + ".";
}

}  // namespace orlix
