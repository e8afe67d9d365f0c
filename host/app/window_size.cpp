/*
 * Caps each side at the work area's side when that area is known and non-empty, then raises it to
 * the minimum, so the minimum wins on small screens.
 */
#include "app/window_size.h"

#include <algorithm>

namespace orlix {

WindowSize fit_to_work_area(WindowSize wanted, WindowSize minimum, std::optional<WindowSize> work_area) {
  WindowSize size = wanted;
  if (work_area && work_area->width > 0 && work_area->height > 0) {
    size.width = std::min(size.width, work_area->width);
    size.height = std::min(size.height, work_area->height);
  }
  size.width = std::max(size.width, minimum.width);
  size.height = std::max(size.height, minimum.height);
  return size;
}

}  // namespace orlix
