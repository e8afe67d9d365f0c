// Serves the app scheme (orlix://app/...) from the asset table.
#pragma once

#include <webkit2/webkit2.h>

#include "assets/asset_response.h"
#include "assets/asset_table.h"

namespace orlix {

// The table must outlive the context. Also registers the scheme with the
// security manager as secure and CORS-enabled, so pages get a secure context
// (crypto.subtle, storage) under the origin orlix://app and may fetch their
// own files.
void register_asset_scheme(WebKitWebContext* context, const AssetTable& table,
                           ContentSniffer sniff);

}  // namespace orlix
