// The print position values of a robot's printer as the calibration dialog
// edits them: the shifts Left and Top (0.1 mm, -50..50) and the printable
// ring, Blank Center (15..50 mm) and Max Size (90..120 mm), stored as decimal
// texts under "SOFTWARE\Velmora Systems\ZRRoboter\<robot id>\Printer1". The
// printer library applies them when it prints; no program applies them
// itself.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace labeldialogs {

inline constexpr int kShiftLow = -50, kShiftHigh = 50;
inline constexpr int kBlankCenterLow = 15, kBlankCenterHigh = 50, kBlankCenterDefault = 22;
inline constexpr int kMaxSizeLow = 90, kMaxSizeHigh = 120, kMaxSizeDefault = 118;

struct CalibrationValues {
  int left = 0;
  int top = 0;
  int blankCenter = kBlankCenterDefault;
  int maxSize = kMaxSizeDefault;
};

// Each value clamped into its range, as the controls that show it clamp it.
CalibrationValues clamped(CalibrationValues values);

// "SOFTWARE\Velmora Systems\ZRRoboter\<robot id>\Printer1".
std::string printCalibrationKey(std::string_view robotId);

// What the dialog reads when it becomes active: the values of the key, 0 for
// a missing shift; a missing Blank Center or Max Size is written with its
// default at once. Nothing when the key does not exist (it belongs to the
// robot tree and is never created here).
std::optional<CalibrationValues> loadPrintCalibration(std::string_view robotId);

// Writes the four values (clamped) into an existing key; false when the key
// does not exist or a write fails.
bool SavePrintCalibration(std::string_view robotId, const CalibrationValues& values);

// Where the position indicator moves for a shift (1 pixel per millimetre,
// cut toward zero), and the shift's text: "0", "+1.5", "-0.3".
int indicatorPixels(int shift);
std::string shiftText(int shift);

}  // namespace labeldialogs
