#include "archive/archive_commands.h"

namespace orlix {

void register_archive_commands(CommandTable& /*table*/) {}

}  // namespace orlix
