// Registry helpers of the robots manager (see robot_tree.h).
#include "robots/engine/robot_tree.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <sstream>
#include <vector>

#include "devices/drives/drives.h"
#include "platform/core/text.h"
#include "platform/registry/registry.h"
#include "suite/registry_keys.h"

namespace robots {
namespace {

// Keeps the shared values of the registry tree, in which each robot has a subkey named by its
// identity, and works out names from what is registered. Helpers that need the tree get its key
// through treeKey() on every call and skip their registry work when that fails. Drive names are
// reduced to one normal form, which the Blu-ray test then looks up among the subkeys of a separate
// key.
std::optional<plat::RegistryKey> treeKey() {
  return plat::RegistryKey::create(plat::RegRoot::CurrentUser, suite::kRobotTreeKey);
}

}  // namespace

std::string robotKeyPath(std::string_view identity) {
  return std::string(suite::kRobotTreeKey) + "\\" + std::string(identity);
}

void SetRobotStatus(std::string_view status) {
  if (auto key = treeKey()) key->setString("Robot status", status);
}

void SetRobotReport(std::string_view report) {
  if (auto key = treeKey()) {
    // The robot thread reports "Ready" in every idle cycle, so comparing first spares a write each
    // time.
    if (key->getString("Robot Report").value_or("") != report)
      key->setString("Robot Report", report);
  }
}

void SetRobotValueAll(std::string_view name, std::uint32_t number) {
  auto key = treeKey();
  if (!key) return;
  for (const std::string& sub : key->subkeyNames()) {
    if (auto robot = key->openSubkey(sub)) robot->setDword(name, number);
  }
}

std::string MakeCallNameUnique(std::string_view name) {
  // Index 0 stands for the bare name, 1 to 255 for the numbered forms.
  std::array<bool, 256> taken{};
  if (auto key = treeKey()) {
    for (const std::string& sub : key->subkeyNames()) {
      auto robot = key->openSubkey(sub);
      if (!robot) continue;
      const std::string value = robot->getString().value_or("");
      if (value == name) {
        taken[0] = true;
      } else if (value.size() > name.size() && value.find(name) != std::string::npos) {
        // The first run of digits from the position of the name's length.
        std::size_t i = name.size();
        while (i < value.size() && !std::isdigit(static_cast<unsigned char>(value[i]))) ++i;
        // No digits count as 0; numbers above 255 do not count.
        const auto n = i < value.size()
                           ? plat::leadingNumber<int>(std::string_view(value).substr(i), 0, 255)
                           : std::optional<int>(0);
        // For the name "AB", the value "AB (3)" is searched from index 2 and marks 3, while "AB X"
        // has no digits and marks 0.
        if (n) taken[static_cast<std::size_t>(*n)] = true;
      }
    }
  }
  if (!taken[0]) return std::string(name);
  for (int n = 1; n <= 255; ++n) {
    if (!taken[static_cast<std::size_t>(n)])
      return std::string(name) + " (" + std::to_string(n) + ")";
  }
  // With the bare name and all 255 numbers in use, the name comes back unchanged.
  return std::string(name);
}

std::string formatDriveProductName(std::string_view raw) {
  std::string clean;
  for (char ch : raw) {
    // As a signed char, a byte above 127 would be negative and be dropped with the control
    // characters.
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 32) continue;
    clean += ch == '_' ? ' ' : plat::upperAscii(ch);
  }
  // A device identifier ("SCSI#CdRom&Ven_X&Prod_Y#..." or "IDE#CdRomX#...")
  // gives its parts. Any other text is a plain product name ("VENDOR MODEL",
  // as the drive map names a drive) and is kept whole, even when it begins
  // with "VEN", "PROD" or "CDROM".
  std::string cdrom, vendor, product;
  // "SCSI#CdRom&Ven_X&Prod_Y#1" leaves cdrom empty and gives "X Y"; "IDE#CdRomX#1" gives "X".
  bool structured = false;
  const bool identifier = clean.find_first_of("&#") != std::string::npos;
  std::size_t start = 0;
  while (identifier && start <= clean.size()) {
    std::size_t end = clean.find_first_of("&#", start);
    if (end == std::string::npos) end = clean.size();
    const std::string part = clean.substr(start, end - start);
    if (part.rfind("CDROM", 0) == 0) {
      cdrom = part.substr(5);
      structured = true;
    } else if (part.rfind("VEN", 0) == 0) {
      vendor = part.size() > 4 ? part.substr(4) : "";
      structured = true;
    } else if (part.rfind("PROD", 0) == 0) {
      product = part.size() > 5 ? part.substr(5) : "";
      structured = true;
    }
    // After the last part, end is the text's size, so start moves past it and the loop ends.
    start = end + 1;
  }
  std::string result = !structured ? clean : !cdrom.empty() ? cdrom : vendor + " " + product;
  // The cut comes before the trimming because it can itself leave a blank at the end.
  if (result.size() > 31) result.resize(31);
  while (!result.empty() && result.back() == ' ') result.pop_back();
  return result;
}

std::string GetDriveProductName(char letter) {
  const drives::DriveMap map = drives::DriveMap::load();
  const drives::DriveInfo* drive = map.find(letter);
  return drive ? formatDriveProductName(drive->productName) : std::string();
}

bool IsBluRayDrive(char letter) {
  auto key = plat::RegistryKey::open(plat::RegRoot::CurrentUser, suite::kBluRayKey);
  if (!key) return false;
  const std::string product = GetDriveProductName(letter);
  if (product.empty()) return false;
  for (const std::string& sub : key->subkeyNames()) {
    // The match is exact and the product text is upper case, so a subkey with lower-case ASCII
    // letters does not match.
    if (sub == product) return true;
  }
  return false;
}

}  // namespace robots
