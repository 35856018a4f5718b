// Drive letters and media: the drive map, media state, trays, volume labels
// and free space. The drive map is the one source of drive letters: every
// program and library that turns a letter into a drive asks it (the burning
// library's identifyDrive included).
//
// The suite names drives by letter ("E:") in records, commands and job files.
// The drive map gives each letter a kind, a device and the folder where a data
// disc in it shows its files. Its sources, in order:
//   1. $XDG_CONFIG_HOME/velmora/drives.ini, one section per letter:
//        [E]  Kind=optical  Device=/dev/sr0  Product=VENDOR MODEL  Mount=/media/cdrom
//        [S]  Kind=optical  Device=stdio:/srv/discs/disc.iso
//        [D]  Kind=fixed    Folder=/srv/discs
//      (a letter listed here is never taken from the simulated world). An
//      optical drive is a block device (a path beginning with '/'), or a file
//      pseudo-drive ("stdio:" and an absolute path): a file that stands for a
//      rewritable DVD always in the drive, blank while the file is missing or
//      empty, written once it holds data;
//   2. the writers of the simulated world (kind optical, device "sim:E",
//      product "VENDOR PRODUCT", folder: the world's view folder of the drive),
//      and its printers that the system also sees as drives (kind printer,
//      device "sim:X", product the printer's name): they only report their
//      disc arriving and leaving (mediaState and MediaEvents);
//   3. C:, a fixed drive on the home folder, unless 1 names C.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace drives {

// Printer: a disc printer seen as a drive; its media state is its disc, it
// has no files, no tray and burns nothing (isOptical is false for it).
enum class DriveKind { Optical, Fixed, Printer };

enum class MediaState { NoDevice, NoDisc, TrayOpen, DiscPresent };

// A simulated writer's tray takes this long to open or to close (scaled like
// every duration of the world): an ejection that returns at once did not move
// a tray.
inline constexpr int kSimTrayMotionMs = 1500;

struct DriveInfo {
  char letter = 0;  // 'A'..'Z'
  DriveKind kind = DriveKind::Fixed;
  // "sim:E" for a simulated writer, a block device such as "/dev/sr0" for a
  // real drive, "stdio:/path" for a file pseudo-drive, empty for a fixed
  // drive.
  std::string device;
  std::string productName;       // vendor and model, "VENDOR MODEL"
  std::filesystem::path folder;  // where a data disc shows its files / a fixed drive's root
  bool simulated() const { return device.rfind("sim:", 0) == 0; }
  bool fileDrive() const { return device.rfind(kFileDrivePrefix, 0) == 0; }
  // The file of a pseudo-drive (empty for other drives).
  std::filesystem::path driveFile() const {
    return fileDrive() ? std::filesystem::path(device.substr(kFileDrivePrefix.size()))
                       : std::filesystem::path();
  }

  static constexpr std::string_view kFileDrivePrefix = "stdio:";
};

// Whether `file` can stand for a file pseudo-drive's disc: a regular file
// (a link to one counts), a missing file whose folder exists (the first burn
// makes it), or a block device. Anything else is no drive: a FIFO (a burn
// onto it would hang), a character device such as /dev/zero, a socket, a
// folder, a file of /proc, /sys or another kernel file system. Empty when it
// can; otherwise the reason ("/tmp/x is a FIFO, not a disc file"). Checked
// with stat alone: nothing is opened.
std::string fileDriveProblem(const std::filesystem::path& file);

// The largest disc a file pseudo-drive holds: a single-layer DVD, in 2048-byte
// sectors.
inline constexpr std::uint64_t kFileDriveMaxSectors = 2'295'104;

class DriveMap {
 public:
  // Reads drives.ini and the simulated world now.
  static DriveMap load();

  const std::vector<DriveInfo>& drives() const { return drives_; }
  // The drive of that letter (any case); a text such as "E:" or "e:\\dir"
  // names its first character.
  const DriveInfo* find(char letter) const;
  const DriveInfo* find(std::string_view drivePath) const;
  bool isOptical(char letter) const;

 private:
  std::vector<DriveInfo> drives_;
};

// The letter a drive text names ("E:", "e:\\x" -> 'E'); 0 when it names none.
char driveLetterOf(std::string_view drivePath);

// Media state of the drive; NoDevice for a letter that is not an optical
// drive. Never closes a tray. A file pseudo-drive holds its disc while the
// file's folder exists and fileDriveProblem() finds nothing (else NoDevice);
// it has no tray (ejecting fails, closing does nothing).
MediaState mediaState(char letter);

// Whether a disc in the optical drive can be read as soon as the drive shows
// it: true for a simulated writer and a file pseudo-drive; false for a block
// device (a real drive spins the disc up and reads its contents first) and
// for a letter that is no optical drive.
bool readyOnArrival(char letter);

enum class EjectResult {
  Failed,       // no such drive, or the device refused
  Moved,        // the tray opened
  AlreadyOpen,  // nothing to move
};
EjectResult ejectTray(char letter, std::string* error = nullptr);
bool closeTray(char letter, std::string* error = nullptr);

// Volume label of the disc in an optical drive (empty when it has none);
// nothing when there is no readable disc.
std::optional<std::string> volumeLabel(char letter);

// Free bytes: for a fixed drive, of its file system; for an optical drive,
// of the disc in it (what can still be written; for a blank file pseudo-drive
// the free space of its folder's file system, at most kFileDriveMaxSectors).
// Nothing when unknown.
std::optional<std::uint64_t> driveFreeSpace(char letter);

}  // namespace drives
