// The bridge script injected into a window's page, completed for that window.
#include "app/bridge_script.h"

#include "app/command_table.h"
#include "app/url_policy.h"

namespace orlix {

std::string bridge_script_for_window(const std::string& label) {
  const Json label_text = label;
  const Json prefix_text = app_origin() + "/";
  return std::string(kVelarBridgeScript) + "(" + label_text.dump() + ", " + prefix_text.dump() +
         ");\n";
}

}  // namespace orlix
