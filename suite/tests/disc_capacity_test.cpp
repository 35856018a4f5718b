// The disc types' usable capacities, the overfull text and the burner's
// "does not fit" detail as the queue manager reads it back.
#include "suite/disc_capacity.h"

#include <gtest/gtest.h>

namespace {

// Capacities are kept in KB, so a CD's 700 MB are 716800. A list of exactly that size gives no
// text, and a single KB more does.
TEST(DiscCapacity, EachWizardDiscTypeHoldsUpToItsLimitMark) {
  const struct {
    const char* type;
    std::uint64_t mb;
  } cases[] = {{"CD", 700},   {"DVD", 4483},    {"DVD DL", 8152},
               {"BD", 23098}, {"BD DL", 46196}, {"BD XL", 92394}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    ASSERT_EQ(suite::usableDiscKb(c.type), c.mb * 1024);
    EXPECT_EQ(suite::overfullText(c.mb * 1024, c.type), "");
    EXPECT_NE(suite::overfullText(c.mb * 1024 + 1, c.type), "");
  }
  EXPECT_FALSE(suite::usableDiscKb("dvd"));  // the job files' exact texts only
  EXPECT_FALSE(suite::usableDiscKb("DVD+R"));
  // An unknown type has no capacity to compare with, so even 2^30 KB bring no complaint.
  EXPECT_EQ(suite::overfullText(1u << 30, "Blu-ray"), "");
}

TEST(DiscCapacity, TheOverfullTextNamesTheTotalAndTheCapacity) {
  EXPECT_EQ(suite::overfullText(5121 * 1024, "DVD"), "5,121 MB, more than a DVD holds (4,483 MB)");
  EXPECT_EQ(suite::thousands(0), "0");
  // 999 and 1000 lie on either side of the first comma.
  EXPECT_EQ(suite::thousands(999), "999");
  EXPECT_EQ(suite::thousands(1000), "1,000");
  EXPECT_EQ(suite::thousands(1234567), "1,234,567");
}

TEST(DiscCapacity, TheBurnersDoesNotFitDetailIsToldFromOtherDiscFailures) {
  // These sizes are in bytes, 5000 and 4482 MB, not in KB as above. The answer rests on both lines
  // of the text: the failing rows have the wrong first line, no detail, or the detail of another
  // disc failure.
  const std::string info = suite::doesNotFitInfo(5000ull << 20, 4482ull << 20);
  EXPECT_EQ(info.substr(0, 5), "Disc\n");
  EXPECT_TRUE(suite::saysDoesNotFit(info));
  for (const char* other :
       {"Disc", "Not blank", "Source\nDoes not fit: x", "", "Disc\n", "Disc\nDisc is NOT BD DL"})
    EXPECT_FALSE(suite::saysDoesNotFit(other)) << other;
}

}  // namespace
