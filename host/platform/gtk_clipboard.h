// The GTK clipboard: rich reads (HTML and text), text and HTML writes.
// Everything here runs on the UI thread; reads answer through a callback.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "platform/platform_services.h"

namespace orlix {

// Clipboard HTML as UTF-8: UTF-8 as it is (a leading byte-order mark and
// trailing NULs removed), UTF-16 when it starts with a byte-order mark.
// Bytes that are neither give "".
std::string decode_clipboard_html(const unsigned char* data, std::size_t length);

// Reads the "text/html" target and the text; a part that fails is "".
void request_rich_clipboard(std::function<void(ClipboardContent)> done);
// Reads the text; "" when there is none.
void request_clipboard_text(std::function<void(std::string)> done);

std::optional<std::string> set_clipboard_text(const std::string& text);
std::optional<std::string> set_clipboard_html(const std::string& html,
                                              const std::optional<std::string>& alt_text);

}  // namespace orlix
