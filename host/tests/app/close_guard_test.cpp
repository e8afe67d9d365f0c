// The close guard holds only the main window, and only while it is dirty.
#include <gtest/gtest.h>

#include "app/close_guard.h"

namespace orlix {
namespace {

TEST(CloseGuardTest, HoldsOnlyADirtyMainWindow) {
  struct Case {
    const char* label;
    bool dirty;
    CloseDecision expected;
  };
  const Case cases[] = {
      {"main", true, CloseDecision::HoldAndAskEditor},
      {"main", false, CloseDecision::Proceed},
      {"print-1", true, CloseDecision::Proceed},
      {"pdf-part", false, CloseDecision::Proceed},
      {"Main", true, CloseDecision::Proceed},
      {"", true, CloseDecision::Proceed},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decide_close(c.label, c.dirty), c.expected) << c.label << " dirty=" << c.dirty;
  }
}

}  // namespace
}  // namespace orlix
