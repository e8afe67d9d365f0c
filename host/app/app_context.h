// The application context built before the window opens: the asset table
// (checked), the entry page address and the content-security policy.
#pragma once

#include <string>
#include <variant>

#include "assets/asset_table.h"

namespace orlix {

struct AppContext {
  const AssetTable* assets = nullptr;
  std::string entry_uri;  // orlix://app/editor/index-tessel.html
  std::string content_policy;
};

// Returns the context, or the reason it cannot be built.
std::variant<AppContext, std::string> build_app_context(const AssetTable& assets);

}  // namespace orlix
