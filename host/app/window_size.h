// The size the first window opens at on a given screen.
#pragma once

#include <optional>

namespace orlix {

struct WindowSize {
  int width = 0;
  int height = 0;
  bool operator==(const WindowSize& other) const { return width == other.width && height == other.height; }
};

// The wanted inner size where the work area holds it; else, side by side,
// no larger than the work area; never below the minimum. Without a known
// work area (or an empty one) the wanted size stays.
WindowSize fit_to_work_area(WindowSize wanted, WindowSize minimum, std::optional<WindowSize> work_area);

}  // namespace orlix
