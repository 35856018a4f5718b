// Reading the print position values of the robot that owns a device.
#include "devices/printlib/calibration.h"

#include <algorithm>
#include <cctype>

#include "platform/core/text.h"
#include "platform/registry/registry.h"

namespace plib {

namespace {

using plat::RegistryKey;
using plat::RegRoot;

// The calibration reads each value through a 16-byte buffer.
constexpr std::size_t kValueRoom = 15;

// The length test comes first, so a text shorter than the prefix never matches.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && plat::equalsNoCase(text.substr(0, prefix.size()), prefix);
}

// "E:" for a drive name ("E:" or "E: VENDOR PRODUCT"), else empty.
std::string driveOf(std::string_view device) {
  // The colon must be second and end the name or be followed by a space: "E: VENDOR" gives "E:",
  // while "E:x" and "EF:" give nothing.
  device = plat::trim(device);
  if (device.size() < 2 || device[1] != ':' ||
      !std::isalpha(static_cast<unsigned char>(device[0])) ||
      (device.size() > 2 && device[2] != ' '))
    return {};
  return std::string(device.substr(0, 2));
}

// A printer must match by its whole name, case included; a writer matches by drive letter alone,
// so "e:" finds a writer named "E: VENDOR PRODUCT".
bool listsDevice(const RegistryKey& robot, std::string_view device, const std::string& drive) {
  for (const std::string& sub : robot.subkeyNames()) {
    const auto key = robot.openSubkey(sub);
    if (!key) continue;
    const std::string name = key->getString().value_or("");
    if (startsWithNoCase(sub, "Printer") && !name.empty() && name == plat::trim(device))
      return true;
    // Without the test for an empty drive, the empty prefix would match every writer.
    if (!drive.empty() && startsWithNoCase(sub, "Writer") && startsWithNoCase(name, drive))
      return true;
  }
  return false;
}

// Only a missing value takes the fallback, which is not clamped. Text without a leading number
// reads as 0 and is then clamped, so "abc" for "Max Size" gives 90, not 118.
int readValue(const RegistryKey& key, std::string_view name, int fallback, int low, int high) {
  const auto text = key.getString(name);
  if (!text) return fallback;
  return std::clamp(calibrationNumber(*text), low, high);
}

}  // namespace

// Takes an optional sign and the digits after it, stopping at the first other character: "-12.7"
// gives -12, and " 5" gives 0 because leading spaces are not skipped.
int calibrationNumber(std::string_view text) {
  text = text.substr(0, std::min(text.size(), kValueRoom));
  std::size_t at = 0;
  bool negative = false;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
  long long value = 0;
  // Capping at every step keeps the product far from overflow and the result within int, however
  // many digits follow.
  for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at)
    value = std::min<long long>(value * 10 + (text[at] - '0'), 1000000000);
  return static_cast<int>(negative ? -value : value);
}

// The first robot in subkey order that lists the device wins; a blank name is turned away before
// the registry is opened.
std::optional<std::string> robotKeyOfDevice(std::string_view device) {
  if (plat::trim(device).empty()) return std::nullopt;
  const auto tree = RegistryKey::open(RegRoot::CurrentUser, kRobotTreeKey);
  if (!tree) return std::nullopt;
  const std::string drive = driveOf(device);
  for (const std::string& id : tree->subkeyNames()) {
    const auto robot = tree->openSubkey(id);
    if (robot && listsDevice(*robot, device, drive)) return robot->path();
  }
  return std::nullopt;
}

// A missing key returns the struct's own defaults; once the key opens, each missing value falls
// back separately.
PrintCalibration readPrintCalibration(std::string_view robotKey) {
  PrintCalibration c;
  const auto key = RegistryKey::open(RegRoot::CurrentUser, std::string(robotKey) + "\\Printer1");
  if (!key) return c;
  c.left = readValue(*key, "Left", 0, -50, 50);
  c.top = readValue(*key, "Top", 0, -50, 50);
  c.blankCenter = readValue(*key, "Blank Center", 22, 15, 50);
  c.maxSize = readValue(*key, "Max Size", 118, 90, 120);
  return c;
}

PrintCalibration calibrationOfDevice(std::string_view device) {
  const auto robot = robotKeyOfDevice(device);
  return robot ? readPrintCalibration(*robot) : PrintCalibration{};
}

}  // namespace plib
