// Font families through fontconfig. Every call loads a configuration of its
// own, so fonts installed while the application runs are found and worker
// threads never share fontconfig state.
#include "fonts/system_fonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <memory>
#include <set>

#include "app/command_table.h"

namespace orlix {
namespace {

// One message covers every fontconfig failure in this file.
constexpr const char* kCannotList = "The system fonts could not be listed.";

// These deleters let unique_ptr free each fontconfig object on every way out, including the
// CommandError throws.
struct ConfigDeleter {
  void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
struct PatternDeleter {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct ObjectSetDeleter {
  void operator()(FcObjectSet* set) const { FcObjectSetDestroy(set); }
};
struct FontSetDeleter {
  void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};

// Only A to Z are changed; bytes of 0x80 and up pass through, so UTF-8 names stay intact.
std::string lower_ascii(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  });
  return text;
}

std::unique_ptr<FcConfig, ConfigDeleter> load_config(const std::optional<std::filesystem::path>& config_file) {
  if (!config_file) {
    // Without a file, the system's own configuration is loaded together with its fonts.
    std::unique_ptr<FcConfig, ConfigDeleter> config(FcInitLoadConfigAndFonts());
    if (!config) throw CommandError(kCannotList);
    return config;
  }
  std::unique_ptr<FcConfig, ConfigDeleter> config(FcConfigCreate());
  if (!config) throw CommandError(kCannotList);
  const std::string file = config_file->string();
  // A given file is loaded into a fresh configuration with complaints on; FcConfigBuildFonts then
  // scans its fonts, and a failure of either step throws.
  if (!FcConfigParseAndLoad(config.get(), reinterpret_cast<const FcChar8*>(file.c_str()), FcTrue) ||
      !FcConfigBuildFonts(config.get())) {
    throw CommandError(kCannotList);
  }
  return config;
}

}  // namespace

std::vector<std::string> font_families(const std::optional<std::filesystem::path>& config_file) {
  const auto config = load_config(config_file);
  std::unique_ptr<FcPattern, PatternDeleter> pattern(FcPatternCreate());
  // Only the family property is requested, so each pattern in the result carries just its family
  // names.
  std::unique_ptr<FcObjectSet, ObjectSetDeleter> objects(FcObjectSetBuild(FC_FAMILY, nullptr));
  if (!pattern || !objects) throw CommandError(kCannotList);
  // Requiring outline fonts limits the list to scalable fonts and leaves out bitmap ones.
  FcPatternAddBool(pattern.get(), FC_OUTLINE, FcTrue);
  std::unique_ptr<FcFontSet, FontSetDeleter> fonts(FcFontList(config.get(), pattern.get(), objects.get()));
  if (!fonts) throw CommandError(kCannotList);

  std::vector<std::string> families;
  std::set<std::string> seen;
  for (int i = 0; i < fonts->nfont; ++i) {
    FcChar8* family = nullptr;
    // The first family name of a font is its family; later ones name
    // weights and widths ("DejaVu Sans Light") or other languages.
    if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch || !family) continue;
    std::string name(reinterpret_cast<const char*>(family));
    // The set holds lower-cased names, so "Noto Sans" and "noto sans" count once and the first
    // spelling met is the one kept.
    if (name.empty() || !seen.insert(lower_ascii(name)).second) continue;
    families.push_back(std::move(name));
  }
  // The list is sorted ignoring ASCII case, so its order does not depend on the order in which
  // fontconfig lists the fonts.
  std::sort(families.begin(), families.end(), [](const std::string& a, const std::string& b) {
    const std::string la = lower_ascii(a);
    const std::string lb = lower_ascii(b);
    return la == lb ? a < b : la < lb;
  });
  return families;
}

std::vector<std::string> system_font_families() { return font_families(std::nullopt); }

}  // namespace orlix
