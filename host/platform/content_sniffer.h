// Recognises a file's content type from its bytes (shared MIME database).
#pragma once

#include <string>
#include <string_view>

namespace orlix {

// A MIME type, or "" when the bytes are not recognised.
std::string sniff_content_type(std::string_view bytes);

}  // namespace orlix
