// The disc probe of the worker tools.
#include "tools/common/disc_probe.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/core/text.h"
#include "platform/core/timescale.h"
#include "suite/write_speeds.h"

namespace tools {

// Turns a drive's answers about its disc into a DiscRecord, with the small conversions that go
// with it. getTestrel identifies the drive, opens a device and takes the disc type first, because
// the class derived from it decides whether used space is summed from the table of contents or
// asked of the device. The type code is the index into kTexts, so the order of its entries
// matters: 14 is "Empty" and 22 the last.
std::string discTypeText(int code) {
  static const char* const kTexts[] = {
      "Unknown",  "CD-ROM", "CD-R",   "CD-RW", "DVD-ROM",    "DVD-R",    "DVD-RAM",  "DVD-RW",
      "DVD-RW",   "DVD+RW", "CD-ROM", "CD-R",  "CD-RW",      "DVD+R",    "Empty",    "DVD+R DL",
      "DVD-R DL", "BD-ROM", "BD-R",   "BD-RE", "HD-DVD-ROM", "HD-DVD-R", "HD-DVD-RW"};
  if (code < 0 || code > 22) return {};
  return kTexts[code];
}

// At most one of the tests matches, so one table at most is consulted; for another class `listed`
// stays empty and writeSpeedOf works from the label and class alone.
std::uint32_t writeSpeedFor(std::string_view label, DiscClass cls) {
  std::optional<std::uint32_t> listed;
  if (cls == DiscClass::CD) listed = suite::speedKBs(label, suite::SpeedClass::CD);
  if (cls == DiscClass::DVD) listed = suite::speedKBs(label, suite::SpeedClass::DVD);
  if (cls == DiscClass::BD) listed = suite::speedKBs(label, suite::SpeedClass::BD);
  return burn::writeSpeedOf(label, cls, listed);
}

std::string megabytes(std::uint64_t bytes) {
  return plat::format("%.2f", static_cast<double>(bytes) / 1048576.0);
}

bool getTestrel(burn::Library& library, DiscRecord& record, const ProbeOptions& options) {
  auto log = [&](const std::string& line) {
    if (options.log) options.log->write(line);
  };
  const char letter = record.driveText.empty() ? '\0' : record.driveText[0];
  const auto identity = burn::identifyDrive(letter);
  record.deviceName = identity.kernelName;
  burn::Result opened;
  // A drive that is not optical is never opened; it ends in the same failure branch as a refused
  // open.
  auto device = identity.optical ? library.createDevice(identity.kernelName, {}, &opened) : nullptr;
  if (!device) {
    log("[GetTestrel] Pyrith_Drive_CreateEx(...)  failed");
    log("[GetTestrel] Pyrith_Drive_CreateExEx(...)  failed");
    if (!opened.message().empty()) log("[GetTestrel] " + opened.message());
    return false;
  }
  log("[GetTestrel] Pyrith_Drive_CreateEx(...)  passed");
  device->deviceInformation(record.device);

  record.discType = burn::kDiscTypeEmpty;
  record.discType = device->insertedDiscType();
  record.discTypeText = discTypeText(record.discType);
  log("[GetTestrel] Detect result: " + record.discTypeText);
  const DiscClass cls = discClassOf(record.discType);
  record.cdClass = cls == DiscClass::CD;
  record.dvdClass = cls == DiscClass::DVD;
  record.bdClass = cls == DiscClass::BD;

  if (record.discType != burn::kDiscTypeEmpty) {
    // Blank is assumed until a session or track shows otherwise, so a CD whose table of contents
    // cannot be read still counts as blank here.
    record.blank = true;
    burn::Toc toc;
    if (device->tocInformation(toc)) {
      if (toc.sessions > 0 || !toc.tracks.empty()) record.blank = false;
      record.usedSpace = 0;
      for (const auto& t : toc.tracks) {
        // A track that does not end past its start adds nothing, where the unsigned difference
        // would wrap. Widening before the multiplication keeps large discs exact: 1,000 sectors
        // add 2,048,000 bytes.
        record.usedSpace += std::uint64_t{t.end > t.start ? t.end - t.start : 0} * 2048;
      }
      record.sessions = toc.sessions;
      record.tracks = static_cast<int>(toc.tracks.size());
    }
    // A real drive is given time to settle before its tracks are read.
    if (!identity.readyOnArrival) std::this_thread::sleep_for(plat::scaled(500));
    // Each track is read into the same record.track, so later reads replace earlier ones; one
    // track of mode 0 is enough to raise audioTrack.
    for (int n = 1; n <= record.tracks; ++n) {
      if (device->trackInformation(n, record.track) && record.track.mode == 0) {
        record.audioTrack = true;
      }
    }
    if (record.cdClass) {
      record.multipleTracks = record.tracks > 1;
    } else {
      if (!device->discUsedSpace(record.usedSpace)) record.usedSpace = 0;
      if (!device->discFreeSpace(record.freeSpace)) record.freeSpace = 0;
      record.bdDualLayer = record.bdExtraLayer = false;
      if (options.layerFlags && record.bdClass) {
        const std::uint64_t total = record.usedSpace + record.freeSpace;
        // The larger limit is tested first, so at most one flag is set: a total near 25 GB sets
        // neither, 50 GB the dual layer flag, 100 GB the extra layer flag.
        if (total > 75'000'000'000ull) {
          record.bdExtraLayer = true;
        } else if (total > 35'000'000'000ull) {
          record.bdDualLayer = true;
        }
      }
      // For other classes than CD the device's own answer replaces the guess made from the table
      // of contents.
      record.blank = device->isDiscBlank();
    }
    record.freeTime = static_cast<std::int64_t>(record.freeSpace / 153600);
    if (device->discInformation(record.disc)) {
      record.capacityTime = burn::msfToLba(record.disc.leadOutMinute, record.disc.leadOutSecond,
                                           record.disc.leadOutFrame) /
                            75;
    }
    device->supportedMediaFormats(record.mediaFormats);
    device->supportedWriteModes(record.writeModes);
    burn::Speeds speeds;
    device->speeds(speeds);
    record.volumeLabel = device->volumeLabel();
  }
  std::uint64_t free = 0;
  if (!device->discFreeSpace(free)) free = 0;
  // No free space, or a failed query, overrules any earlier finding of blank. This must precede
  // sizeText, which shows free space for a blank disc and used space otherwise.
  if (free == 0) record.blank = false;
  if (record.cdClass) record.freeSpace = free;
  device.reset();
  record.sizeText = megabytes(record.blank ? record.freeSpace : record.usedSpace) + " MB";
  log("[GetTestrel] -- Function returned");
  return true;
}

}  // namespace tools
