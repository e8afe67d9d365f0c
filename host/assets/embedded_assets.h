// The asset table compiled into the program (generated at build time from
// editor/, assets/, licenses/, the proofing dictionaries and the vendor
// manifest vendor-assets.txt).
#pragma once

#include "assets/asset_table.h"

namespace orlix {

const AssetTable& embedded_assets();

}  // namespace orlix
