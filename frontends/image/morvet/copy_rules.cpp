// The disc copy's rules; see copy_rules.h.
#include "frontends/image/morvet/copy_rules.h"

#include <cmath>

#include "devices/drives/drives.h"
#include "platform/core/text.h"
#include "suite/suite_folders.h"

namespace morvet {

namespace fs = std::filesystem;

// The cast cuts the fraction off, so 4300.9 shows as "4,300 MB". The limit is tested before
// rounding, so 99.996 still takes the two-decimal form and shows as "100.00 MB".
QString sizeText(double usedMb) {
  if (usedMb >= 100)
    return QString::fromStdString(single::thousands(static_cast<std::uint64_t>(usedMb)) + " MB");
  return QString::fromStdString(plat::format("%.2f MB", usedMb));
}

std::uint64_t imageSizeMb(double usedMb) {
  // Rounded up, so 700.2 MB asks for 701. Zero and negative sizes give 0 before the cast, which
  // has no defined result for a negative double.
  return usedMb > 0 ? static_cast<std::uint64_t>(std::ceil(usedMb)) : 0;
}

std::optional<QString> copyDiscType(const std::string& masterType) {
  const bool doubleLayer = masterType.find("DL") != std::string::npos;
  // CD is tested before the layer mark is used, so a type naming a CD gives "CD" even with "DL" in
  // it.
  if (masterType.find("CD") != std::string::npos) return QStringLiteral("CD");
  if (masterType.find("DVD") != std::string::npos)
    return doubleLayer ? QStringLiteral("DVD DL") : QStringLiteral("DVD");
  if (masterType.find("BD") != std::string::npos)
    return doubleLayer ? QStringLiteral("BD DL") : QStringLiteral("BD");
  return std::nullopt;
}

int mediaClass(const std::string& masterType) {
  if (masterType.find("CD") != std::string::npos) return 0;
  if (masterType.find("DVD") != std::string::npos) return 1;
  if (masterType.find("BD") != std::string::npos) return 3;
  return -1;
}

std::string imageName(const QDateTime& now) {
  const QDate d = now.date();
  const QTime t = now.time();
  // 7 March 2009, 14:05:09 gives "90307140509.iso". The name is only as fine as a second: two
  // calls within the same second give the same name.
  return plat::format("%d%02d%02d%02d%02d%02d.iso", d.year() % 100, d.month(), d.day(), t.hour(),
                      t.minute(), t.second());
}

std::optional<fs::path> imageFolder(single::SavingPaths& paths, const ImagePlaces& places,
                                    std::uint64_t sizeMb) {
  while (!paths.empty()) paths.remove({0});
  // The rows were emptied first, so the temporary folder is row 0 and the drives follow in their
  // given order.
  paths.add(places.temp);
  for (const fs::path& drive : places.fixedDrives) paths.add(drive);
  const auto choice = paths.choose(sizeMb);
  if (!choice) return std::nullopt;
  // Only the choice is wanted here, so its hold is given back at once.
  paths.release(choice->hold);
  const fs::path chosen = paths.rows()[std::size_t(choice->row)].folder;
  if (chosen == places.temp) return chosen;
  const fs::path work = suite::workFolderOn(chosen);
  std::error_code ec;
  fs::create_directories(work, ec);
  // The error of the creation is not looked at: what counts is that the folder is there now,
  // whether new or from before.
  if (!fs::is_directory(work, ec)) return std::nullopt;
  return work;
}

ImagePlaces imagePlaces() {
  ImagePlaces places;
  places.temp = suite::makeTempFolder();
  const drives::DriveMap map = drives::DriveMap::load();
  for (const drives::DriveInfo& drive : map.drives())
    if (drive.kind == drives::DriveKind::Fixed && drive.letter >= 'D')
      places.fixedDrives.push_back(drive.folder);
  return places;
}

}  // namespace morvet
