// The write-speed rule every burner shares: what a speed label asks for on a
// disc of each class (the suite's table, then the burning library's rule for
// what it lacks), and the speed a drive then takes from its own list.
#include <gtest/gtest.h>

#include <vector>

#include "devices/burnlib/burn.h"
#include "devices/burnlib/write_speed.h"
#include "tools/common/disc_probe.h"

namespace {

using burn::DiscClass;
using burn::kMaxSpeed;

TEST(WriteSpeed, LabelOnDiscThenTheDrivesNearestSpeed) {
  const std::vector<std::uint32_t> dvdDrive = {5540, 11080, 16620, 22160};  // up to 16x
  const std::vector<std::uint32_t> cdDrive = {2822, 4234, 7056, 8467};      // 16x to 48x
  const std::vector<std::uint32_t> bdDrive = {8991, 17980, 26970};
  const std::vector<std::uint32_t> pseudoDrive;  // names no speeds: paced as asked
  struct Case {
    const char* label;
    DiscClass cls;
    const std::vector<std::uint32_t>& drive;
    std::uint32_t asked, taken;
  };
  const Case cases[] = {
      {"MAX", DiscClass::DVD, dvdDrive, kMaxSpeed, kMaxSpeed},
      {"MAX", DiscClass::DVD, pseudoDrive, kMaxSpeed, kMaxSpeed},  // unpaced, never 16x
      {"MAX", DiscClass::CD, cdDrive, kMaxSpeed, kMaxSpeed},
      {"", DiscClass::BD, bdDrive, kMaxSpeed, kMaxSpeed},
      {"fast", DiscClass::DVD, dvdDrive, kMaxSpeed, kMaxSpeed},
      {"8.0x", DiscClass::DVD, dvdDrive, 11080, 11080},     // a speed the drive has
      {"24.0x", DiscClass::DVD, dvdDrive, 33240, 22160},    // lacks: its nearest, 16x
      {"18X", DiscClass::DVD, dvdDrive, 24930, 22160},      // not normalised, still a speed
      {"1.0x", DiscClass::DVD, dvdDrive, 1385, 5540},       // below its slowest
      {"2.4x", DiscClass::DVD, pseudoDrive, 3324, 3324},    // a pseudo-drive takes any pace
      {"16.0x", DiscClass::CD, cdDrive, 2800, 2822},        // the table's 16x, the drive's
      {"20.0x", DiscClass::CD, cdDrive, 3250, 2822},
      {"52.0x", DiscClass::CD, cdDrive, 9152, 8467},
      {"36.0x", DiscClass::CD, cdDrive, 6336, 7056},
      {"4.0x", DiscClass::BD, bdDrive, 17980, 17980},
      {"8.0x", DiscClass::BD, bdDrive, 35960, 26970},
      {"4.0x", DiscClass::None, dvdDrive, kMaxSpeed, kMaxSpeed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.label) + " class " + std::to_string(static_cast<int>(c.cls)));
    const std::uint32_t asked = tools::writeSpeedFor(c.label, c.cls);
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(burn::nearestSpeed(asked, c.drive), c.taken);
  }
}

TEST(WriteSpeed, EqualDistanceTakesTheSlower) {
  const std::vector<std::uint32_t> drive = {27700, 22160};
  EXPECT_EQ(burn::nearestSpeed(24930, drive), 22160u);
}

TEST(WriteSpeed, DiscClassesOfTheTypeCodes) {
  EXPECT_EQ(burn::discClassOf(2), DiscClass::CD);
  EXPECT_EQ(burn::discClassOf(9), DiscClass::DVD);   // DVD+RW, the pseudo-drive's disc
  EXPECT_EQ(burn::discClassOf(16), DiscClass::DVD);  // DVD-R DL
  EXPECT_EQ(burn::discClassOf(18), DiscClass::BD);
  EXPECT_EQ(burn::discClassOf(14), DiscClass::None);  // no disc
}

}  // namespace
