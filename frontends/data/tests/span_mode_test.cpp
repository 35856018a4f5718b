// The span-mode dialog's choices.
#include "frontends/data/span_mode.h"

#include <gtest/gtest.h>

namespace compilation {
namespace {

// A new SpanMode has its places disabled, and turning the list file on is enough to enable them.
TEST(SpanMode, ListFileEnablesThePlaces) {
  SpanMode span;
  EXPECT_EQ(SpanMode::arrangements().first(), "None");
  EXPECT_FALSE(span.placesEnabled());
  span.setAddListFile(true);
  EXPECT_TRUE(span.placesEnabled());
}

}  // namespace
}  // namespace compilation
