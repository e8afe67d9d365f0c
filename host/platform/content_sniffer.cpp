// Recognises a file's content type from its bytes (shared MIME database).
#include "platform/content_sniffer.h"

#include <gio/gio.h>

namespace orlix {

std::string sniff_content_type(std::string_view bytes) {
  gboolean uncertain = FALSE;
  gchar* type = g_content_type_guess(nullptr, reinterpret_cast<const guchar*>(bytes.data()),
                                     bytes.size(), &uncertain);
  if (type == nullptr) return "";
  gchar* mime = g_content_type_get_mime_type(type);
  g_free(type);
  if (mime == nullptr) return "";
  std::string result = mime;
  g_free(mime);
  return result;
}

}  // namespace orlix
