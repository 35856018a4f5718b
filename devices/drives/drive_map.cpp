// The drive map: which letters exist, what kind they are and what stands
// behind them, from drives.ini, the simulated world and the home folder.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "devices/drives/drives.h"
#include "devices/sim/printing.h"
#include "devices/sim/world.h"
#include "platform/core/files.h"
#include "platform/core/ini.h"
#include "platform/core/text.h"

namespace drives {
namespace {

// The drive letter A..Z of `c` in any case, or 0.
char upperLetter(char c) {
  c = plat::upperAscii(c);
  return (c >= 'A' && c <= 'Z') ? c : 0;
}

// The mount point of a block device, from /proc/self/mounts; empty when it
// is not mounted.
std::filesystem::path mountPointOf(const std::string& device) {
  std::ifstream mounts("/proc/self/mounts");
  std::string line;
  while (std::getline(mounts, line)) {
    std::istringstream fields(line);
    std::string source, target;
    fields >> source >> target;
    if (source == device) {
      // Blanks and the like are written as octal escapes ("\040").
      std::string decoded;
      for (std::size_t i = 0; i < target.size(); ++i) {
        if (target[i] == '\\' && i + 3 < target.size()) {
          const std::string octal = target.substr(i + 1, 3);
          if (octal.find_first_not_of("01234567") == std::string::npos) {
            decoded.push_back(static_cast<char>(*plat::parseNumber<int>(octal, 0, 0777, 8)));
            i += 3;
            continue;
          }
        }
        decoded.push_back(target[i]);
      }
      return decoded;
    }
  }
  return {};
}

// A block device path ("/dev/sr0") or a pseudo-drive with an absolute file
// path ("stdio:/srv/disc.iso").
bool isRealDevice(const DriveInfo& info) {
  if (info.fileDrive()) {
    const std::filesystem::path file = info.driveFile();
    return file.is_absolute() && file.has_filename();
  }
  return !info.device.empty() && info.device.front() == '/';
}

void addConfigured(std::vector<DriveInfo>& drives) {
  const plat::IniFile ini = plat::IniFile::load(plat::configFolder() / "drives.ini");
  for (const std::string& section : ini.sections()) {
    const std::string_view name = plat::trim(section);
    if (name.empty() || name.size() > 2 || (name.size() == 2 && name[1] != ':')) continue;
    const char letter = upperLetter(name[0]);
    if (letter == 0) continue;
    DriveInfo info;
    info.letter = letter;
    const std::string kind = plat::foldCase(ini.get(section, "Kind", "optical"));
    if (kind == "fixed") {
      info.kind = DriveKind::Fixed;
      info.folder = ini.get(section, "Folder");
      if (info.folder.empty()) continue;
    } else if (kind == "optical") {
      info.kind = DriveKind::Optical;
      info.device = ini.get(section, "Device");
      // Only a real device path or a pseudo-drive's absolute file path:
      // "sim:" letters come from the world itself.
      if (!isRealDevice(info)) continue;
      info.productName = ini.get(section, "Product");
      const std::string mount = ini.get(section, "Mount");
      info.folder = !mount.empty()     ? std::filesystem::path(mount)
                    : info.fileDrive() ? std::filesystem::path()
                                       : mountPointOf(info.device);
    } else {
      continue;
    }
    drives.push_back(std::move(info));
  }
}

bool hasLetter(const std::vector<DriveInfo>& drives, char letter) {
  return std::any_of(drives.begin(), drives.end(),
                     [&](const DriveInfo& d) { return d.letter == letter; });
}

}  // namespace

char driveLetterOf(std::string_view drivePath) {
  return drivePath.empty() ? 0 : upperLetter(drivePath.front());
}

DriveMap DriveMap::load() {
  DriveMap map;
  addConfigured(map.drives_);
  if (const auto world = sim::World::open()) {
    for (const sim::WriterConfig& writer : world->drives()) {
      const char letter = upperLetter(writer.letter);
      if (letter == 0 || hasLetter(map.drives_, letter)) continue;
      DriveInfo info;
      info.letter = letter;
      info.kind = DriveKind::Optical;
      info.device = std::string("sim:") + letter;
      info.productName = writer.productName();
      info.folder = world->viewFolder(letter);
      map.drives_.push_back(std::move(info));
    }
    for (const sim::PrinterDrive& printer : sim::printerDrives(*world)) {
      if (hasLetter(map.drives_, printer.letter)) continue;
      DriveInfo info;
      info.letter = printer.letter;
      info.kind = DriveKind::Printer;
      info.device = std::string("sim:") + printer.letter;
      info.productName = printer.name;
      // The printer's folder, whose "disc" comes and goes, is the one watched.
      info.folder = world->placeFolder(printer.place) / "view";
      map.drives_.push_back(std::move(info));
    }
  }
  if (!hasLetter(map.drives_, 'C')) {
    const char* home = std::getenv("HOME");
    DriveInfo info;
    info.letter = 'C';
    info.kind = DriveKind::Fixed;
    info.folder = (home && *home) ? std::filesystem::path(home) : std::filesystem::path("/");
    map.drives_.push_back(std::move(info));
  }
  std::sort(map.drives_.begin(), map.drives_.end(),
            [](const DriveInfo& a, const DriveInfo& b) { return a.letter < b.letter; });
  return map;
}

const DriveInfo* DriveMap::find(char letter) const {
  letter = upperLetter(letter);
  for (const DriveInfo& d : drives_) {
    if (d.letter == letter) return &d;
  }
  return nullptr;
}

const DriveInfo* DriveMap::find(std::string_view drivePath) const {
  const char letter = driveLetterOf(drivePath);
  return letter ? find(letter) : nullptr;
}

bool DriveMap::isOptical(char letter) const {
  const DriveInfo* d = find(letter);
  return d && d->kind == DriveKind::Optical;
}

}  // namespace drives
