// Disc facts of real drives; see libburn_facts.h.
#include "devices/burnlib/libburn_facts.h"

#include <libburn/libburn.h>
#include <sys/stat.h>

#include <algorithm>

#include "devices/drives/drives.h"

namespace burn {

// Builds a DiscFacts value from what libburn or the file system reports at the time of the call,
// keeping no state between calls. A named stdio file is judged by its size alone, an overwritable
// disc by the bytes at sector 16, and other discs by libburn's status and session list. The last
// two paths share the profile lookup and must settle blank and appendable before free space is
// queried, because those flags decide whether it is queried at all.
int discTypeOfProfile(int profile) {
  switch (profile) {
    case 0x00:
      return kDiscTypeEmpty;
    case 0x08:
      return 1;  // CD-ROM
    case 0x09:
      return 2;  // CD-R
    case 0x0A:
      return 3;  // CD-RW
    case 0x10:
      return 4;  // DVD-ROM
    case 0x11:
      return 5;  // DVD-R
    case 0x12:
      return 6;  // DVD-RAM
    case 0x13:
      return 7;  // DVD-RW, restricted overwrite
    case 0x14:
      return 8;  // DVD-RW, sequential
    case 0x1A:
      return 9;  // DVD+RW
    case 0x1B:
      return 13;  // DVD+R
    case 0x2B:
      return 15;  // DVD+R DL
    case 0x15:
    case 0x16:
      return 16;  // DVD-R DL
    case 0x40:
      return 17;  // BD-ROM
    case 0x41:
    case 0x42:
      return 18;  // BD-R
    case 0x43:
      return 19;  // BD-RE
    case 0x50:
      return 20;  // HD DVD-ROM
    case 0x51:
      return 21;  // HD DVD-R
    case 0x52:
    case 0x53:
      return 22;  // HD DVD-RAM, HD DVD-RW
    default:
      return 0;
  }
}

namespace {

constexpr std::uint64_t kSector = 2048;

bool isOverwritable(int profile) {
  return profile == 0x12 || profile == 0x13 || profile == 0x1A || profile == 0x43;
}

// A pseudo-drive: a DVD+RW that holds the file's bytes; no disc while its
// file is no disc file (a FIFO or a device put in its place).
DiscFacts stdioFacts(burn_drive* drive, const std::string& file) {
  DiscFacts f;
  // Returning the untouched defaults reports no disc, since present is still false here.
  if (!drives::fileDriveProblem(file).empty()) return f;
  f.present = true;
  f.type = kStdioDiscType;
  f.rewritable = true;
  f.overwritable = true;
  struct stat st {};
  const std::uint64_t size =
      ::stat(file.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  f.blank = size == 0;
  // Rounds up so a partial last sector counts: 4096 bytes give 2 sectors, 4097 give 3.
  f.usedSectors = (size + kSector - 1) / kSector;
  if (f.blank) {
    const auto space = burn_disc_available_space(drive, nullptr);
    // A negative answer is raised to 0 before the cast, which would otherwise turn it into a huge
    // count. With 10 GiB free, 5,242,880 sectors are cut to 2,295,104.
    f.freeSectors = std::min<std::uint64_t>(
        static_cast<std::uint64_t>(std::max<off_t>(space, 0)) / kSector, kStdioMaxSectors);
    return f;
  }
  f.toc.sessions = 1;
  f.toc.tracks.push_back({1, 1, 1, 0, static_cast<std::uint32_t>(f.usedSectors)});
  return f;
}

// Overwritable discs have no sessions: written means a volume at sector 16.
void overwritableFacts(burn_drive* drive, DiscFacts& f) {
  std::string sector(kSector, '\0');
  const bool read = readDiscBytes(drive, 16 * kSector, sector.data(), kSector);
  // The identifier follows a one-byte type field, so the comparison starts at byte 1.
  const bool iso = read && sector.compare(1, 5, "CD001") == 0;
  const bool udf = read && sector.compare(1, 5, "BEA01") == 0;
  f.blank = !iso && !udf;
  if (f.blank) return;
  std::uint32_t volume = 0;
  // Reads the volume size at bytes 80 to 83, lowest byte first, by going from the last byte down:
  // 00 10 00 00 gives 0x1000, or 4096 sectors. Without the ISO identifier the loop never runs and
  // volume stays 0.
  for (int i = 3; i >= 0 && iso; --i)
    volume = (volume << 8) | static_cast<unsigned char>(sector[80 + i]);
  f.usedSectors = volume;
  f.toc.sessions = 1;
  f.toc.tracks.push_back({1, 1, 1, 0, volume});
}

TocTrack tocTrack(burn_track* item, int number, int session) {
  burn_toc_entry entry{};
  burn_track_get_entry(item, &entry);
  TocTrack track;
  track.number = number;
  track.session = session;
  track.mode = (burn_track_get_mode(item) & BURN_AUDIO) ? 0 : 1;
  // Bit 0 says whether start_lba and track_blocks are filled in. If not, the start comes from the
  // minute, second and frame fields, where 00:02:00 is address 0.
  const bool extended = entry.extensions_valid & 1;
  const int start =
      extended ? entry.start_lba : burn_msf_to_lba(entry.pmin, entry.psec, entry.pframe);
  const int blocks = extended ? entry.track_blocks : burn_track_get_sectors(item);
  track.start = static_cast<std::uint32_t>(std::max(start, 0));
  // The end is exclusive: start 1000 with 500 blocks ends at 1500. Negative values were clamped to
  // 0 so neither unsigned field wraps.
  track.end = track.start + static_cast<std::uint32_t>(std::max(blocks, 0));
  return track;
}

void readToc(burn_drive* drive, DiscFacts& f) {
  burn_disc* disc = burn_drive_get_disc(drive);
  if (!disc) return;
  int sessions = 0;
  burn_session** list = burn_disc_get_sessions(disc, &sessions);
  f.toc.sessions = sessions;
  int number = 0;
  for (int s = 0; s < sessions; ++s) {
    int tracks = 0;
    burn_track** items = burn_session_get_tracks(list[s], &tracks);
    for (int t = 0; t < tracks; ++t) {
      // Track numbers run on across sessions, so two tracks in session 1 make the first of session
      // 2 number 3. Sessions count from 1.
      f.toc.tracks.push_back(tocTrack(items[t], ++number, s + 1));
      f.usedSectors += f.toc.tracks.back().end - f.toc.tracks.back().start;
    }
  }
  // Gives back the reference taken by burn_drive_get_disc; the TOC holds plain numbers, so nothing
  // in it points into the freed disc.
  burn_disc_free(disc);
}

// Free sectors and the next writable address of a disc that takes a write.
void writableSpace(burn_drive* drive, DiscFacts& f) {
  f.freeSectors =
      static_cast<std::uint64_t>(std::max<off_t>(burn_disc_available_space(drive, nullptr), 0)) /
      kSector;
  burn_write_opts* opts = burn_write_opts_new(drive);
  if (!opts) return;
  int lba = 0, nwa = 0;
  // nextWritable keeps its 0 unless libburn reports success.
  if (burn_disc_track_lba_nwa(drive, opts, 0, &lba, &nwa) > 0)
    f.nextWritable = static_cast<std::uint32_t>(nwa);
  burn_write_opts_free(opts);
}

}  // namespace

bool isReadOnlyProfile(int profile) {
  return profile == 0x08 || profile == 0x10 || profile == 0x40 || profile == 0x50;
}

bool readDiscBytes(burn_drive* drive, std::uint64_t offset, char* out, std::size_t count) {
  if (!drive) return false;
  off_t got = 0;
  // 2: no message on a read error; 4: no second try in single blocks.
  const int ok = burn_read_data(drive, static_cast<off_t>(offset), out, static_cast<off_t>(count),
                                &got, 2 | 4);
  // A short read counts as failure, even though out may already hold some bytes.
  return ok > 0 && got == static_cast<off_t>(count);
}

DiscFacts readDiscFacts(burn_drive* drive, const std::string& stdioFile) {
  DiscFacts f;
  if (!drive) return f;
  // Must come before the status and profile queries, as a pseudo-drive's facts come from its file.
  if (!stdioFile.empty()) return stdioFacts(drive, stdioFile);
  const burn_disc_status status = burn_disc_get_status(drive);
  if (status == BURN_DISC_EMPTY || status == BURN_DISC_UNREADY) return f;
  int profile = 0;
  char name[80];
  burn_disc_get_profile(drive, &profile, name);
  f.present = true;
  f.type = discTypeOfProfile(profile);
  // An unsuitable status makes even a recordable profile read-only, which also rules out
  // rewritable and the space query below.
  f.readOnly = isReadOnlyProfile(profile) || status == BURN_DISC_UNSUITABLE;
  f.overwritable = isOverwritable(profile);
  f.rewritable = !f.readOnly && (f.overwritable || burn_disc_erasable(drive));
  if (f.overwritable) {
    overwritableFacts(drive, f);
  } else {
    f.blank = status == BURN_DISC_BLANK;
    f.appendable = status == BURN_DISC_APPENDABLE;
    readToc(drive, f);
  }
  if ((f.blank || f.appendable) && !f.readOnly) writableSpace(drive, f);
  return f;
}

}  // namespace burn
