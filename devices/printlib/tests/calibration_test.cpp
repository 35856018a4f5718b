// The print position values as the library reads them from the robot tree.
#include "devices/printlib/calibration.h"

#include <gtest/gtest.h>

#include "platform/registry/registry.h"

namespace {

// Checks that a number text is read up to its first character that is no digit, after an optional
// sign, and capped at 1000000000, and that a robot's stored values are found by its printer's name
// or its writer's drive letter and kept within their limits.
TEST(PrintCalibration, NumbersAreReadLikeTheCalibrationDialogWritesThem) {
  const struct {
    const char* text;
    int value;
  } cases[] = {{"-7", -7}, {"+15", 15}, {"12abc", 12}, {"", 0},
               {"abc", 0}, {"-", 0},    {" 5", 0},     {"1234567890123456789", 1000000000}};
  for (const auto& c : cases) EXPECT_EQ(plib::calibrationNumber(c.text), c.value) << c.text;
}

TEST(PrintCalibration, TheOwningRobotsValuesAreClampedOrDefaulted) {
  const std::string robot = std::string(plib::kRobotTreeKey) + "\\10000000000007";
  auto key = plat::RegistryKey::create(plat::RegRoot::CurrentUser, robot);
  key->createSubkey("Writer1")->setString("", "G: VELMORA SIM-DVDRW");
  auto printer = key->createSubkey("Printer1");
  printer->setString("", "Lab Printer");
  printer->setString("Left", "-80");
  printer->setString("Max Size", "200");

  EXPECT_EQ(plib::robotKeyOfDevice("Lab Printer"), robot);
  EXPECT_EQ(plib::robotKeyOfDevice("G:"), robot);
  EXPECT_FALSE(plib::robotKeyOfDevice("Other Printer"));
  EXPECT_FALSE(plib::robotKeyOfDevice("H:"));

  // Left (-80) and Max Size (200) lie outside their limits and come back as -50 and 120; Top and
  // Blank Center were not stored and take their defaults, 0 and 22.
  const plib::PrintCalibration c = plib::calibrationOfDevice("Lab Printer");
  EXPECT_EQ(c.left, -50);
  EXPECT_EQ(c.top, 0);
  EXPECT_EQ(c.blankCenter, 22);
  EXPECT_EQ(c.maxSize, 120);
  const plib::PrintCalibration none = plib::calibrationOfDevice("Other Printer");
  EXPECT_EQ(none.left, 0);
  EXPECT_EQ(none.maxSize, 118);
}

}  // namespace
