// The close guard's decision for a window close request.
#pragma once

#include <string>

namespace orlix {

enum class CloseDecision {
  Proceed,             // let the window close
  HoldAndAskEditor,    // cancel the close and send "orlix-dirty-close" to the window
};

inline constexpr const char* kDirtyCloseEvent = "orlix-dirty-close";

// Only the main window is held, and only while the editor reports unsaved changes.
CloseDecision decide_close(const std::string& window_label, bool dirty);

}  // namespace orlix
