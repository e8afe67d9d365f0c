// The close guard's decision for a window close request.
#include "app/close_guard.h"

#include "app/app_identity.h"

namespace orlix {

CloseDecision decide_close(const std::string& window_label, bool dirty) {
  if (window_label == kMainWindowLabel && dirty) return CloseDecision::HoldAndAskEditor;
  return CloseDecision::Proceed;
}

}  // namespace orlix
