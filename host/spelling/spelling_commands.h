// Binds spelling_check and spelling_suggest: the compiled-in Hunspell
// dictionaries answering the editor's spelling review on worker threads.
#pragma once

#include "app/command_table.h"
#include "spelling/spelling_dictionaries.h"

namespace orlix {

// `dictionaries` must outlive the table.
void register_spelling_commands(CommandTable& table, SpellingDictionaries& dictionaries);

}  // namespace orlix
