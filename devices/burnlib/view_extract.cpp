// Filling a drive's view folder from the image written on its disc.
#include <fcntl.h>  // AT_FDCWD
#include <stdio.h>  // renameat2
#include <unistd.h>

#include <memory>
#include <string>

#include "devices/burnlib/image/disc_reader.h"
#include "devices/burnlib/view.h"
#include "devices/drives/drives.h"
#include "devices/sim/medium.h"
#include "devices/sim/world.h"

namespace burn {

namespace fs = std::filesystem;

// The files appear in the view all at once: they are extracted into a folder
// beside it and the two folders are swapped, so a program reading the view
// never sees a file half written.
void refreshView(const fs::path& trackFile, const fs::path& viewFolder) {
  const fs::path staging = viewFolder.parent_path() / (".view-new-" + std::to_string(::getpid()));
  std::error_code ec;
  fs::remove_all(staging, ec);
  fs::create_directories(staging, ec);
  std::unique_ptr<image::DiscReader> reader;
  const bool extracted = !ec &&
                         image::DiscReader::open(trackFile, image::FileSystem::Auto, &reader) &&
                         reader->extractTo(staging);
  if (!extracted) {
    fs::remove_all(staging, ec);
    clearView(viewFolder);
    return;
  }
  fs::create_directories(viewFolder, ec);
  if (::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, viewFolder.c_str(), RENAME_EXCHANGE) != 0) {
    // A file system without exchange: the old view goes first, then the new one moves in.
    fs::remove_all(viewFolder, ec);
    fs::rename(staging, viewFolder, ec);
  }
  fs::remove_all(staging, ec);  // the old view, after the exchange
}

fs::path discFilesFolder(char letter) {
  const drives::DriveMap map = drives::DriveMap::load();
  const drives::DriveInfo* drive = map.find(std::string(1, letter) + ":");
  if (!drive) return {};
  if (!drive->simulated()) return drive->folder;
  const auto world = sim::World::open();
  if (!world) return drive->folder;
  const auto disc = world->topDisc(sim::Place::writer(letter));
  if (disc) refreshView(disc->folder / sim::trackFileName(1), drive->folder);
  else clearView(drive->folder);
  return drive->folder;
}

}  // namespace burn
