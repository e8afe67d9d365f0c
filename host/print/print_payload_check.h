// The checks a print or PDF payload passes before any window is made.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "app/command_table.h"
#include "print/render_windows.h"

namespace orlix {

inline constexpr std::size_t kMaxPrintHtmlBytes = 67108864;  // 64 MiB of HTML text
inline constexpr double kMinPdfPageMm = 20;
inline constexpr double kMaxPdfPageMm = 1200;

inline constexpr const char* kOversizedPrint = "Missing or oversized print document.";
inline constexpr const char* kOversizedPdf = "Missing or oversized PDF document.";
inline constexpr const char* kInvalidPdfPageSize = "Invalid PDF page size.";

// Whether payload.html is text of at most 64 MiB (print: may be empty).
bool print_html_fits(const Json& payload);
// Whether payload.html is text of 1 byte to 64 MiB.
bool pdf_html_fits(const Json& payload);
// payload.page.widthMm and heightMm as a paper size when both are numbers
// from 20 to 1200 inclusive; else nothing.
std::optional<PaperSize> pdf_page_size(const Json& payload);

}  // namespace orlix
