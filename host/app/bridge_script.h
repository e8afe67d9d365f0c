// The bridge script injected into a window's page, completed for that window.
#pragma once

#include <string>

namespace orlix {

// velar-bridge.js, compiled in as text.
extern const char kVelarBridgeScript[];

// The script for the window `label`: defines __VELAR__ on the app's pages.
std::string bridge_script_for_window(const std::string& label);

}  // namespace orlix
