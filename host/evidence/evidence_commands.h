// Binds the evidence area's host commands to the command table.
#pragma once

#include "app/command_table.h"

namespace orlix {

void register_evidence_commands(CommandTable& table);

}  // namespace orlix
