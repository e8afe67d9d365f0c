// The tables of save kinds, attachment kinds and format extensions.
#include "project/file_kinds.h"

#include <array>
#include <utility>

#include "project/path_text.h"

namespace orlix {

namespace {

// A save kind's name doubles as the only extension of its dialog filter.
struct SaveKind {
  const char* kind;
  const char* filter_name;
};

constexpr std::array<SaveKind, 8> kSaveKinds{{
    {"owrite", "Orlix Write Project"},
    {"odt", "OpenDocument Text"},
    {"pdf", "Portable Document Format"},
    {"txt", "Plain Text"},
    {"rtf", "Rich Text Format"},
    {"html", "HTML"},
    {"json", "CSL-JSON"},
    {"csv", "Comma-Separated Values"},
}};

// rtf is deliberately absent: "essay.rtf" saved as PDF becomes "essay.rtf.pdf".
constexpr std::array<const char*, 6> kFormatExtensions{{"pdf", "odt", "txt", "html", "docx", "owrite"}};

}  // namespace

FileFilter project_filter() { return FileFilter{"Orlix Write Project", {kProjectExtension}}; }

// Matches the kind exactly and with case, so "PDF" yields nothing while "txt" yields {"Plain
// Text", {"txt"}}.
std::optional<FileFilter> save_kind_filter(const std::string& kind) {
  for (const SaveKind& entry : kSaveKinds) {
    if (kind == entry.kind) return FileFilter{entry.filter_name, {entry.kind}};
  }
  return std::nullopt;
}

std::optional<FileFilter> attachment_kind_filter(const std::string& kind) {
  // Images and icons share one filter.
  if (kind == "image" || kind == "icon") return FileFilter{"Images", {"png", "jpg", "jpeg", "webp", "gif", "svg", "bmp"}};
  if (kind == "audio") return FileFilter{"Audio", {"mp3", "wav", "ogg", "m4a"}};
  if (kind == "video") return FileFilter{"Video", {"mp4", "webm", "mov", "m4v"}};
  if (kind == "csl") return FileFilter{"CSL-JSON", {"json"}};
  return std::nullopt;
}

// Lower-cases first, so "PDF" and "Pdf" both match "pdf"; only the six listed extensions count, so
// "rtf" or "csv" returns false.
bool names_another_format(const std::string& extension) {
  const std::string lower = ascii_lower(extension);
  for (const char* format : kFormatExtensions) {
    if (lower == format) return true;
  }
  return false;
}

}  // namespace orlix
