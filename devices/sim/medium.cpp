// The disc model: a disc's facts in its folder's medium.ini.
#include "devices/sim/medium.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <random>

#include "devices/sim/disc_types.h"
#include "devices/sim/ini_values.h"
#include "platform/core/files.h"
#include "platform/core/ini.h"
#include "platform/core/text.h"

namespace sim {

using detail::iniBool;
using detail::iniInt;
using detail::iniU32;

// Holds a disc's facts in memory and moves them to and from the medium.ini of its folder.
// readMedium fills a Medium, taking defaults for bad values from the disc type and the tracks, and
// formatMedium gives the text that writeMedium puts in place. Sections it does not know travel
// along in otherSections, so a read followed by a write keeps them. A lock on the disc folder lets
// the clean-up of leftover temporaries run only while no writer is at work.
std::uint64_t Medium::usedSectors() const {
  std::uint64_t used = 0;
  for (const Track& t : tracks) used += t.length();
  return used;
}

std::uint64_t Medium::freeSectors() const {
  // A closed or pressed disc takes no more data, however much capacity is left.
  if (closed || discTypeReadOnly(type)) return 0;
  // Written data ends at the last track's end; sessions are appended after it.
  std::uint64_t end = 0;
  for (const Track& t : tracks) end = std::max<std::uint64_t>(end, t.end);
  // Gaps between tracks count as taken: with tracks 0 to 100 and 150 to 200 on a capacity of 1000,
  // 800 sectors are free although only 150 are used. An end beyond the capacity gives 0 instead of
  // wrapping.
  return capacity > end ? capacity - end : 0;
}

std::string newSerial() {
  static thread_local std::mt19937_64 engine{std::random_device{}()};
  // The mask keeps 48 bits, which is exactly 12 hexadecimal digits. Each thread has its own
  // engine, so no lock is needed around it.
  return plat::format("%012llX", static_cast<unsigned long long>(engine() & 0xFFFFFFFFFFFFull));
}

std::string trackFileName(int number) { return plat::format("track%02d.bin", number); }

Medium Medium::blankDisc(int type) {
  Medium m;
  m.serial = newSerial();
  m.type = type;
  m.capacity = discTypeCapacity(type);
  m.rewritable = discTypeRewritable(type);
  // A pressed disc cannot be blank, so the medium built above is dropped for a recorded one of
  // 2048 sectors, or 4 MiB of data, which gets its own serial.
  if (discTypeReadOnly(type)) return recordedDisc(type, 2048);
  return m;
}

Medium Medium::recordedDisc(int type, std::uint32_t sectors) {
  Medium m;
  m.serial = newSerial();
  m.type = type;
  m.capacity = discTypeCapacity(type);
  m.rewritable = discTypeRewritable(type);
  m.blank = false;
  m.closed = true;
  m.sessions = 1;
  // The track is cut to the disc's capacity, unless the type has none: Unknown has capacity 0 and
  // keeps the requested length.
  m.tracks.push_back(Track{1, 1, 1, 0, std::min(sectors, m.capacity ? m.capacity : sectors)});
  m.volumeLabel = "RECORDED";
  return m;
}

std::optional<Medium> readMedium(const fs::path& discFolder, std::string* error) {
  std::string readError;
  const auto bytes = plat::readFile(discFolder / kMediumFile, 1 << 20, &readError);
  if (!bytes) {
    if (error) *error = "cannot read " + (discFolder / kMediumFile).string() + ": " + readError;
    return std::nullopt;
  }
  const plat::IniFile ini = plat::IniFile::parse(*bytes);
  Medium m;
  m.serial = std::string(plat::trim(ini.get("Disc", "Serial")));
  // The type is read before the capacity and the rewritable flag because their defaults come from
  // it. A code above 22 is accepted up to 1000 and then defaults to capacity 0 and not rewritable.
  m.type = iniInt(ini, "Disc", "Type", 0, 0, 1000);
  m.capacity = iniU32(ini, "Disc", "Capacity", discTypeCapacity(m.type));
  m.rewritable = iniBool(ini, "Disc", "Rewritable", discTypeRewritable(m.type));
  m.closed = iniBool(ini, "Disc", "Closed", false);
  m.volumeLabel = ini.get("Disc", "VolumeLabel");
  const int trackCount = iniInt(ini, "Disc", "Tracks", 0, 0, 99);
  int highestSession = 0;
  for (int n = 1; n <= trackCount; ++n) {
    const std::string section = "Track" + std::to_string(n);
    Track t;
    t.number = n;
    t.session = iniInt(ini, section, "Session", 1, 1, 99);
    t.mode = iniInt(ini, section, "Mode", 1, 0, 2);
    const auto start = plat::parseNumber<std::uint32_t>(ini.get(section, "Start"));
    const auto end = plat::parseNumber<std::uint32_t>(ini.get(section, "End"));
    // The numbers of the other tracks do not move up: when track 2 is left out, tracks[1] has
    // number 3. An end equal to the start is accepted as a track of length 0.
    if (!start || !end || *end < *start) continue;  // a track with no sound address is left out
    t.start = *start;
    t.end = *end;
    highestSession = std::max(highestSession, t.session);
    m.tracks.push_back(t);
  }
  // Sessions and Blank are read after the tracks, since their defaults depend on which tracks were
  // kept.
  m.sessions = iniInt(ini, "Disc", "Sessions", highestSession, 0, 99);
  m.blank = iniBool(ini, "Disc", "Blank", m.tracks.empty());
  for (const std::string& section : ini.sections()) {
    // Any longer name that starts with "Track" counts as the model's own, whatever follows, and is
    // not kept. A section meant to survive a rewrite needs another beginning, as CdText has.
    const bool own = plat::equalsNoCase(section, "Disc") ||
                     (section.size() > 5 && plat::equalsNoCase(section.substr(0, 5), "Track"));
    if (!own) m.otherSections.push_back({section, ini.entries(section)});
  }
  return m;
}

namespace {
// A value must stay on its line: line breaks would start a new key.
std::string oneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\r', ' ');
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}
}  // namespace

std::string formatMedium(const Medium& m) {
  std::string out = "[Disc]\n";
  out += "Serial=" + oneLine(m.serial) + "\n";
  out += "Type=" + std::to_string(m.type) + "\n";
  out += "Capacity=" + std::to_string(m.capacity) + "\n";
  out += "Blank=" + std::string(m.blank ? "1" : "0") + "\n";
  out += "Rewritable=" + std::string(m.rewritable ? "1" : "0") + "\n";
  out += "Closed=" + std::string(m.closed ? "1" : "0") + "\n";
  out += "Sessions=" + std::to_string(m.sessions) + "\n";
  out += "Tracks=" + std::to_string(m.tracks.size()) + "\n";
  out += "VolumeLabel=" + oneLine(m.volumeLabel) + "\n";
  for (std::size_t i = 0; i < m.tracks.size(); ++i) {
    const Track& t = m.tracks[i];
    // Sections are numbered by position, not by t.number, so they run without gaps from 1 to the
    // Tracks count above, which is as far as readMedium looks.
    out += "\n[Track" + std::to_string(i + 1) + "]\n";
    out += "Session=" + std::to_string(t.session) + "\n";
    out += "Mode=" + std::to_string(t.mode) + "\n";
    out += "Start=" + std::to_string(t.start) + "\n";
    out += "End=" + std::to_string(t.end) + "\n";
  }
  for (const Medium::OtherSection& section : m.otherSections) {
    out += "\n[" + oneLine(section.name) + "]\n";
    for (const auto& [key, value] : section.entries)
      out += oneLine(key) + "=" + oneLine(value) + "\n";
  }
  return out;
}

namespace {

// The lock of a disc folder (flock on the folder itself): shared while a
// writer writes medium.ini, exclusive for the removal of what a killed
// writer left. The kernel drops it when its holder dies.
class DiscFolderLock {
 public:
  // Each object opens the folder anew, and flock ties the lock to that open. Two objects therefore
  // exclude each other even within one process.
  DiscFolderLock(const fs::path& discFolder, int operation)
      : fd_(::open(discFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    // A lock not obtained is treated like a folder that could not be opened: fd_ becomes -1 and
    // held() is false.
    if (fd_ >= 0 && ::flock(fd_, operation) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~DiscFolderLock() {
    // Closing the descriptor also releases the lock.
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same descriptor twice.
  DiscFolderLock(const DiscFolderLock&) = delete;
  DiscFolderLock& operator=(const DiscFolderLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_;
};

}  // namespace

bool writeMedium(const fs::path& discFolder, const Medium& medium, std::string* error) {
  // This must come before the shared lock is taken: its exclusive attempt would conflict with our
  // own shared lock and remove nothing.
  removeStaleMediumWrites(discFolder);  // a killed earlier writer's
  // Held shared, so that no removal of stale temporaries takes this one. A
  // folder that cannot be locked is written all the same.
  const DiscFolderLock writing(discFolder, LOCK_SH);
  return plat::atomicReplace(discFolder / kMediumFile, formatMedium(medium), error);
}

int removeStaleMediumWrites(const fs::path& discFolder) {
  // The lock lives until the function returns, so it covers the whole removal. A folder that
  // cannot be opened also ends in 0.
  const DiscFolderLock alone(discFolder, LOCK_EX | LOCK_NB);
  if (!alone.held()) return 0;  // a live writer writes now
  return plat::removeUnfinishedWrites(discFolder / kMediumFile);
}

}  // namespace sim
