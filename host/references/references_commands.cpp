// search_local_zotero runs on a worker; each call has its own connection and
// nothing is cached. Its failures are the library search's three codes.
#include "references/references_commands.h"

#include "references/local_library_search.h"

namespace orlix {

void register_references_commands(CommandTable& table) {
  table.bind("search_local_zotero", [](const CallContext&, const Json& args) -> Json {
    try {
      return search_local_library(args.at("query").get<std::string>());
    } catch (const LibrarySearchError& error) {
      throw CommandError(error.what());
    }
  });
}

}  // namespace orlix
