#include "evidence/evidence_commands.h"

namespace orlix {

void register_evidence_commands(CommandTable& /*table*/) {}

}  // namespace orlix
