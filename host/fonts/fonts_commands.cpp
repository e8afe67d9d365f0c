// list_system_fonts: the installed font families as a list of names, so the
// editor can tell the fonts it offers that render from those that would fall
// back to another font.
#include "fonts/fonts_commands.h"

#include <utility>

#include "fonts/system_fonts.h"

namespace orlix {

void register_fonts_commands(CommandTable& table, FontFamilySource source) {
  table.bind("list_system_fonts", [source = std::move(source)](const CallContext&, const Json&) -> Json {
    Json families = Json::array();
    for (std::string& family : source()) families.push_back(std::move(family));
    return families;
  });
}

void register_fonts_commands(CommandTable& table) { register_fonts_commands(table, system_font_families); }

}  // namespace orlix
