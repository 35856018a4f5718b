// DVD-Video placement from the IFO files; see dvd_ifo.h.
#include "devices/burnlib/image/dvd_ifo.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "devices/burnlib/image/image.h"

namespace burn::image {

namespace {

constexpr std::size_t kIfoHeader = 0x100;  // the fields read lie in the first sector
constexpr std::uint64_t kMaxIfoBytes = 16u << 20;

std::uint64_t sectorsOf(std::uint64_t bytes) { return (bytes + kSectorSize - 1) / kSectorSize; }

// The fields of an IFO file that place files, read big-endian and bounded.
class Ifo {
 public:
  Result load(const std::string& name, const std::map<std::string, VideoTsFile>& files,
              const char* magic) {
    name_ = name;
    const auto it = files.find(name);
    if (it == files.end()) return Result::failure("the DVD-Video has no " + name);
    if (it->second.size < kIfoHeader || it->second.size > kMaxIfoBytes)
      return Result::failure(name + " is no IFO file (" + std::to_string(it->second.size) +
                             " bytes)");
    const int fd = ::open(it->second.source.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Result::failure(name + " cannot be read: " + std::strerror(errno));
    bytes_.resize(it->second.size);
    std::size_t done = 0;
    while (done < bytes_.size()) {
      const ssize_t n =
          ::pread(fd, bytes_.data() + done, bytes_.size() - done, static_cast<off_t>(done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (done != bytes_.size()) return Result::failure(name + " cannot be read whole");
    if (bytes_.compare(0, 12, magic) != 0) return Result::failure(name + " is no IFO file");
    return Result::success();
  }

  std::uint32_t u32(std::size_t at) const {
    if (at + 4 > bytes_.size()) return 0;
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes_[at + i]);
    return v;
  }
  std::uint16_t u16(std::size_t at) const {
    if (at + 2 > bytes_.size()) return 0;
    return static_cast<std::uint16_t>((static_cast<unsigned char>(bytes_[at]) << 8) |
                                      static_cast<unsigned char>(bytes_[at + 1]));
  }
  std::uint8_t u8(std::size_t at) const {
    return at < bytes_.size() ? static_cast<unsigned char>(bytes_[at]) : 0;
  }
  std::size_t size() const { return bytes_.size(); }
  const std::string& name() const { return name_; }

  // Offsets of the set's last sector, its IFO's last sector and its menu
  // video objects: the same in the video manager's and a title set's IFO.
  std::uint32_t lastSector() const { return u32(0x0C); }
  std::uint32_t ifoLastSector() const { return u32(0x1C); }
  std::uint32_t menuVobs() const { return u32(0xC0); }

 private:
  std::string name_;
  std::string bytes_;
};

// The placed files of one set (the video manager or a title set).
class Placement {
 public:
  Placement(const std::map<std::string, VideoTsFile>& files,
            std::map<std::string, std::uint32_t>* sectors)
      : files_(files), sectors_(sectors) {}

  bool has(const std::string& name) const { return files_.count(name) != 0; }
  std::uint64_t sectorsOfFile(const std::string& name) const {
    return sectorsOf(files_.at(name).size);
  }

  // Places `name` at `at` when it exists; every file of the set must end
  // before the set's end `setEnd`.
  Result place(const std::string& name, std::uint64_t at, std::uint64_t setEnd) {
    if (!has(name)) return Result::success();
    const std::uint64_t end = at + sectorsOfFile(name);
    if (end > 0xFFFF0000ull) return Result::failure(name + " lies beyond what a disc holds");
    if (end > setEnd)
      return Result::failure(name + " does not fit where the IFO files place it (sectors " +
                             std::to_string(at) + " to " + std::to_string(end) +
                             ", the set ends at " + std::to_string(setEnd) + ")");
    (*sectors_)[name] = static_cast<std::uint32_t>(at);
    return Result::success();
  }

 private:
  const std::map<std::string, VideoTsFile>& files_;
  std::map<std::string, std::uint32_t>* sectors_;
};

// "VTS_nn_p.EXT" for title sets 1 to 99 and parts 0 to 9.
std::string titleSetName(int set, int part, const char* ext) {
  std::string name = "VTS_00_0.";
  name[4] = static_cast<char>('0' + set / 10 % 10);
  name[5] = static_cast<char>('0' + set % 10);
  name[7] = static_cast<char>('0' + part % 10);
  return name + ext;
}

// Each title set's first sector, from the title search table of VIDEO_TS.IFO.
std::map<int, std::uint32_t> titleSetStarts(const Ifo& vmg) {
  std::map<int, std::uint32_t> starts;
  const std::size_t table = std::size_t{vmg.u32(0xC4)} * kSectorSize;
  const std::uint16_t titles = vmg.u16(table);
  for (std::size_t t = 0; t < titles; ++t) {
    const std::size_t entry = table + 8 + 12 * t;
    if (entry + 12 > vmg.size()) break;
    starts.emplace(vmg.u8(entry + 6), vmg.u32(entry + 8));  // the first title of a set counts
  }
  return starts;
}

// The files of title set `set` starting at `start`; its end in `end`.
Result placeTitleSet(int set, std::uint64_t start, const std::map<std::string, VideoTsFile>& files,
                     Placement& placement, std::uint64_t* end) {
  Ifo vts;
  if (Result r = vts.load(titleSetName(set, 0, "IFO"), files, "DVDVIDEO-VTS"); !r) return r;
  if (vts.ifoLastSector() > vts.lastSector())
    return Result::failure(vts.name() + " records a set shorter than its IFO");
  *end = start + vts.lastSector() + 1;
  if (Result r = placement.place(vts.name(), start, *end); !r) return r;
  const std::string menu = titleSetName(set, 0, "VOB");
  if (placement.has(menu) && vts.menuVobs() == 0)
    return Result::failure(menu + " is not in " + vts.name());
  if (Result r = placement.place(menu, start + vts.menuVobs(), *end); !r) return r;
  // Title video objects: parts 1 to 9 one after the other.
  std::uint64_t at = start + vts.u32(0xC4);
  for (int part = 1; part <= 9; ++part) {
    const std::string vob = titleSetName(set, part, "VOB");
    if (!placement.has(vob)) break;
    if (Result r = placement.place(vob, at, *end); !r) return r;
    at += placement.sectorsOfFile(vob);
  }
  return placement.place(titleSetName(set, 0, "BUP"),
                         start + vts.lastSector() - vts.ifoLastSector(), *end);
}

// No two placed files share a sector.
Result checkOverlaps(const std::map<std::string, VideoTsFile>& files,
                     const std::map<std::string, std::uint32_t>& sectors) {
  std::vector<std::pair<std::uint64_t, std::string>> byStart;
  for (const auto& [name, at] : sectors) byStart.emplace_back(at, name);
  std::sort(byStart.begin(), byStart.end());
  for (std::size_t i = 1; i < byStart.size(); ++i) {
    const auto& [at, name] = byStart[i - 1];
    if (at + sectorsOf(files.at(name).size) > byStart[i].first)
      return Result::failure(name + " overlaps " + byStart[i].second +
                             " where the IFO files place them");
  }
  return Result::success();
}

}  // namespace

Result placeVideoTsFiles(const std::map<std::string, VideoTsFile>& files,
                         std::map<std::string, std::uint32_t>* sectors) {
  sectors->clear();
  Ifo vmg;
  if (Result r = vmg.load("VIDEO_TS.IFO", files, "DVDVIDEO-VMG"); !r) return r;
  if (vmg.ifoLastSector() > vmg.lastSector())
    return Result::failure("VIDEO_TS.IFO records a video manager shorter than its IFO");
  Placement placement(files, sectors);
  std::uint64_t end = std::uint64_t{vmg.lastSector()} + 1;
  if (Result r = placement.place("VIDEO_TS.IFO", 0, end); !r) return r;
  if (placement.has("VIDEO_TS.VOB") && vmg.menuVobs() == 0)
    return Result::failure("VIDEO_TS.VOB is not in VIDEO_TS.IFO");
  if (Result r = placement.place("VIDEO_TS.VOB", vmg.menuVobs(), end); !r) return r;
  if (Result r = placement.place("VIDEO_TS.BUP", vmg.lastSector() - vmg.ifoLastSector(), end); !r)
    return r;
  const auto starts = titleSetStarts(vmg);
  for (int set = 1; set <= std::min<int>(vmg.u16(0x3E), 99); ++set) {
    // A set no title names follows the one before it.
    const auto start = starts.find(set);
    const std::uint64_t at = start != starts.end() ? start->second : end;
    if (Result r = placeTitleSet(set, at, files, placement, &end); !r) return r;
  }
  return checkOverlaps(files, *sectors);
}

}  // namespace burn::image
