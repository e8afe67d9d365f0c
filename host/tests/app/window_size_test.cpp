// The first window's size on screens of every kind: large enough, smaller in
// one direction or both, smaller than the minimum, and unknown.
#include <gtest/gtest.h>

#include <optional>

#include "app/window_size.h"

namespace orlix::test {
namespace {

TEST(WindowSizeFit, KeepsTheWantedSizeWhereItFitsAndShrinksToTheWorkAreaNeverBelowTheMinimum) {
  const WindowSize wanted{1440, 900};
  const WindowSize minimum{750, 560};
  const struct {
    const char* name;
    std::optional<WindowSize> work_area;
    WindowSize expected;
  } cases[] = {
      {"a large screen", WindowSize{1920, 1050}, {1440, 900}},
      {"exactly the wanted size", WindowSize{1440, 900}, {1440, 900}},
      {"a laptop screen with a panel", WindowSize{1280, 693}, {1280, 693}},
      {"wide but low", WindowSize{2560, 700}, {1440, 700}},
      {"narrow but tall", WindowSize{1024, 1200}, {1024, 900}},
      {"below the minimum", WindowSize{640, 480}, {750, 560}},
      {"an unknown work area", std::nullopt, {1440, 900}},
      {"an empty work area", WindowSize{0, 0}, {1440, 900}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const WindowSize fitted = fit_to_work_area(wanted, minimum, c.work_area);
    EXPECT_EQ(fitted.width, c.expected.width);
    EXPECT_EQ(fitted.height, c.expected.height);
  }
}

}  // namespace
}  // namespace orlix::test
