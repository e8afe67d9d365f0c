// The application context built before the window opens.
#include "app/app_context.h"

#include "app/app_identity.h"
#include "app/content_policy.h"
#include "app/url_policy.h"

namespace orlix {

// Returns the first problem check_asset_table finds, then refuses a table without the entry page.
// The context keeps only a pointer to `assets`, so the table must outlive it. entry_uri is
// app_origin() with kEntryAssetKey appended.
std::variant<AppContext, std::string> build_app_context(const AssetTable& assets) {
  std::string problem = check_asset_table(assets);
  if (!problem.empty()) return problem;
  if (find_asset(assets, kEntryAssetKey) == nullptr) {
    return std::string("the compiled-in assets have no entry page ") + kEntryAssetKey;
  }
  AppContext context;
  context.assets = &assets;
  context.entry_uri = app_origin() + kEntryAssetKey;
  context.content_policy = content_security_policy();
  return context;
}

}  // namespace orlix
