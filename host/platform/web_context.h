// The web context shared by the app's windows: persistent website data, the
// app scheme, spell checking and, on request, WebDriver automation.
#pragma once

#include <filesystem>
#include <functional>

#include <webkit2/webkit2.h>

#include "assets/asset_table.h"

namespace orlix {

struct WebContextOptions {
  // Local storage, IndexedDB and caches. With no data folder nothing is kept
  // on disk (an ephemeral context, for tests).
  std::filesystem::path data_folder;
  std::filesystem::path cache_folder;
  bool automation = false;
  // With automation: the web view a WebDriver session drives.
  std::function<WebKitWebView*()> automation_view;
};

// The folders under the XDG data and cache folders named after the app.
WebContextOptions default_web_context_options();

// The caller owns the returned reference.
WebKitWebContext* create_web_context(const WebContextOptions& options, const AssetTable& assets);

// Settings for the app's web views, with the editor's required engine
// features switched on.
WebKitSettings* create_web_settings();

}  // namespace orlix
