// Binds decompress_package_entry. The table has already checked that
// `encoded` is a string; `size` is checked here.
#include "archive/archive_commands.h"

#include <cmath>

#include "archive/entry_inflation.h"

namespace orlix {

namespace {

// The declared size as a byte count. Sizes beyond any limit come back as the
// largest count so that the limit check answers for them.
std::uint64_t declared_size(const Json& size) {
  if (size.is_number_unsigned()) return size.get<std::uint64_t>();
  if (size.is_number_integer() && size.get<std::int64_t>() >= 0) return static_cast<std::uint64_t>(size.get<std::int64_t>());
  if (size.is_number_float()) {
    const double value = size.get<double>();
    if (std::isfinite(value) && value >= 0 && std::floor(value) == value) {
      return value >= 18446744073709551615.0 ? UINT64_MAX : static_cast<std::uint64_t>(value);
    }
  }
  throw CommandError("decompress_package_entry: size must be a whole number of bytes, not " + size.dump() + ".");
}

}  // namespace

void register_archive_commands(CommandTable& table) {
  table.bind("decompress_package_entry", [](const CallContext&, const Json& args) -> Json {
    const std::uint64_t size = declared_size(args.at("size"));
    DecompressedEntry entry = decompress_package_entry(args.at("encoded").get_ref<const std::string&>(), size);
    if (!entry.base64) throw CommandError(entry.error);
    return std::move(*entry.base64);
  });
}

}  // namespace orlix
