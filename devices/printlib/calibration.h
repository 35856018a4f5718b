// The print position values of a robot's printer (PrintCalibration), as the
// calibration dialog stores them in the robot tree and the library applies
// them at print time.
//
// Key: "SOFTWARE\Velmora Systems\ZRRoboter\<robot id>\Printer1", values
// REG_SZ holding a decimal number with an optional sign (anything after the
// digits is ignored, no digits read as 0):
//   "Left"          horizontal shift, 0.1 mm, -50..50, negative to the left
//   "Top"           vertical shift, 0.1 mm, -50..50, negative upwards
//   "Blank Center"  diameter of the unprinted centre, mm, 15..50 (22 missing)
//   "Max Size"      outer diameter of the printed area, mm, 90..120 (118 missing)
// A value out of its range is clamped into it. The library only reads these.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace plib {

inline constexpr std::string_view kRobotTreeKey = "SOFTWARE\\Velmora Systems\\ZRRoboter";

struct PrintCalibration {
  int left = 0;          // 0.1 mm
  int top = 0;           // 0.1 mm
  int blankCenter = 22;  // mm
  int maxSize = 118;     // mm
};

// A stored value as the calibration reads it: the number at the start of the
// first 15 bytes, 0 when there is none.
int calibrationNumber(std::string_view text);

// The key path of the robot whose tree lists the device: a printer whose
// "Printer<n>" default value is the device's name, or, for a drive ("E:"), a
// writer whose "Writer<n>" default value starts with that drive. Nothing when
// no robot lists it.
std::optional<std::string> robotKeyOfDevice(std::string_view device);

// The values under <robotKey>\Printer1; the defaults when the key is missing.
PrintCalibration readPrintCalibration(std::string_view robotKey);

// The calibration of the robot that owns the device (the defaults when no
// robot lists it).
PrintCalibration calibrationOfDevice(std::string_view device);

}  // namespace plib
