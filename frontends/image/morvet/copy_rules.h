// The disc copy's rules that need no window and no peer: how the master's
// disc type and used space show, the disc type its copies are written as,
// the speeds offered for it, the name of the image the master is read into,
// and the folder that has room for it.
#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "frontends/common/saving_paths.h"

namespace morvet {

// The used space as the source page shows it: whole MB with thousands
// separators from 100 MB on ("4,300 MB"), the text as Testrel gave it below
// ("12.34 MB").
QString sizeText(double usedMb);
// The room the master's image needs, in whole MB (never less than it uses).
std::uint64_t imageSizeMb(double usedMb);

// The disc type of the copies from the master's type ("DVD+R DL" gives "DVD
// DL", "CD-ROM" gives "CD"); nothing for a type that names no CD, DVD or BD.
std::optional<QString> copyDiscType(const std::string& masterType);
// The speed list's media class of the master's type: 0 CD, 1 DVD, 3 BD, -1
// (every speed) for any other.
int mediaClass(const std::string& masterType);

// The master's image name at `now`: the year without its century, not
// padded, then month, day, hour, minute and second ("9" for 2009).
std::string imageName(const QDateTime& now);

// Where the master's image goes: the temporary folder when its file system
// has strictly more room than the image, else the first of the fixed drives
// (in letter order, each file system once) that has, in the suite's work
// folder there (created). Nothing when none has room or the work folder
// cannot be made.
struct ImagePlaces {
  std::filesystem::path temp;
  std::vector<std::filesystem::path> fixedDrives;
};
std::optional<std::filesystem::path> imageFolder(single::SavingPaths& paths,
                                                 const ImagePlaces& places, std::uint64_t sizeMb);
// The temporary folder and the fixed drives D: to Z: of the drive map.
ImagePlaces imagePlaces();

}  // namespace morvet
