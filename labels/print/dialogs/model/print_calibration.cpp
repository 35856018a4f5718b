// The print position values in the robot tree (see print_calibration.h).
#include "labels/print/dialogs/model/print_calibration.h"

#include <algorithm>

#include "devices/printlib/calibration.h"
#include "platform/core/text.h"
#include "platform/registry/registry.h"
#include "suite/registry_keys.h"

namespace labeldialogs {
namespace {

using plat::RegistryKey;
using plat::RegRoot;

// An empty id would build a path without a robot name, so it is refused before the registry is
// touched.
std::optional<RegistryKey> openKey(std::string_view robotId) {
  if (robotId.empty()) return std::nullopt;
  return RegistryKey::open(RegRoot::CurrentUser, printCalibrationKey(robotId));
}

// A stored value, or its default written when it is missing.
int valueOrDefault(const RegistryKey& key, const char* name, int fallback, bool writeDefault) {
  // A stored number is returned unclamped; loadPrintCalibration clamps the whole set afterwards.
  if (const auto text = key.getString(name)) return plib::calibrationNumber(*text);
  // The result of this write is ignored: the caller gets the default even when it could not be
  // stored.
  if (writeDefault) key.setString(name, std::to_string(fallback));
  return fallback;
}

}  // namespace

// Used on both loading and saving, so neither the caller nor the registry receives an out-of-range
// value from here; a left shift of 80 becomes 50, a maximum size of 60 becomes 90.
CalibrationValues clamped(CalibrationValues v) {
  v.left = std::clamp(v.left, kShiftLow, kShiftHigh);
  v.top = std::clamp(v.top, kShiftLow, kShiftHigh);
  v.blankCenter = std::clamp(v.blankCenter, kBlankCenterLow, kBlankCenterHigh);
  v.maxSize = std::clamp(v.maxSize, kMaxSizeLow, kMaxSizeHigh);
  return v;
}

std::string printCalibrationKey(std::string_view robotId) {
  return std::string(suite::kRobotTreeKey) + "\\" + std::string(robotId) + "\\Printer1";
}

std::optional<CalibrationValues> loadPrintCalibration(std::string_view robotId) {
  const auto key = openKey(robotId);
  if (!key) return std::nullopt;
  CalibrationValues v;
  v.left = valueOrDefault(*key, "Left", 0, false);
  v.top = valueOrDefault(*key, "Top", 0, false);
  v.blankCenter = valueOrDefault(*key, "Blank Center", kBlankCenterDefault, true);
  v.maxSize = valueOrDefault(*key, "Max Size", kMaxSizeDefault, true);
  // Only the returned copy is clamped; an out-of-range text stays in the registry until the next
  // save.
  return clamped(v);
}

bool SavePrintCalibration(std::string_view robotId, const CalibrationValues& values) {
  const auto key = openKey(robotId);
  if (!key) return false;
  const CalibrationValues v = clamped(values);
  // The writes run in this order and stop at the first failure, so after false the earlier values
  // may already be the new ones.
  return key->setString("Left", std::to_string(v.left)) &&
         key->setString("Top", std::to_string(v.top)) &&
         key->setString("Blank Center", std::to_string(v.blankCenter)) &&
         key->setString("Max Size", std::to_string(v.maxSize));
}

// Shifts count tenths of a millimetre, so 25 gives 2 pixels, -25 gives -2, and anything from -9 to
// 9 leaves the indicator in place.
int indicatorPixels(int shift) { return shift / 10; }

std::string shiftText(int shift) {
  if (shift == 0) return "0";
  // The format supplies a minus sign by itself, but a plus sign has to be written out: 15 gives
  // "+1.5", -3 gives "-0.3".
  return plat::format(shift > 0 ? "+%.1f" : "%.1f", shift * 0.1);
}

}  // namespace labeldialogs
