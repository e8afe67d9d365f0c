// Print and PDF payload checks.
#include "print/print_payload_check.h"

#include <cmath>

namespace orlix {

namespace {

// This gives a pointer to the payload's html string, or null when the payload is not an object or
// html is absent or not a string.
const Json* html_of(const Json& payload) {
  if (!payload.is_object()) return nullptr;
  auto found = payload.find("html");
  if (found == payload.end() || !found->is_string()) return nullptr;
  return &*found;
}

std::optional<double> length_mm(const Json& page, const char* key) {
  auto found = page.find(key);
  if (found == page.end() || !found->is_number()) return std::nullopt;
  const double value = found->get<double>();
  // NaN and infinities fail isfinite. The bounds are inclusive, so 20 and 1200 pass while 19.9 and
  // 1200.1 do not.
  if (!std::isfinite(value) || value < kMinPdfPageMm || value > kMaxPdfPageMm) return std::nullopt;
  return value;
}

}  // namespace

bool print_html_fits(const Json& payload) {
  const Json* html = html_of(payload);
  // An empty string passes here, unlike pdf_html_fits.
  return html != nullptr && html->get_ref<const std::string&>().size() <= kMaxPrintHtmlBytes;
}

bool pdf_html_fits(const Json& payload) {
  const Json* html = html_of(payload);
  if (html == nullptr) return false;
  const std::size_t size = html->get_ref<const std::string&>().size();
  // An empty string gives size 0 and fails; anything from 1 to 67108864 bytes passes.
  return size >= 1 && size <= kMaxPrintHtmlBytes;
}

std::optional<PaperSize> pdf_page_size(const Json& payload) {
  if (!payload.is_object()) return std::nullopt;
  auto page = payload.find("page");
  if (page == payload.end() || !page->is_object()) return std::nullopt;
  const auto width = length_mm(*page, "widthMm");
  const auto height = length_mm(*page, "heightMm");
  // Both sides must pass; one bad dimension rejects the whole size.
  if (!width || !height) return std::nullopt;
  return PaperSize{*width, *height};
}

}  // namespace orlix
