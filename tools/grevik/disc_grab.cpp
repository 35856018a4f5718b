// Grevik's reading of the disc (see disc_grab.h).
#include "tools/grevik/disc_grab.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/core/files.h"
#include "platform/core/process.h"
#include "platform/core/text.h"
#include "suite/mds_file.h"
#include "suite/wav_file.h"

namespace grevik {

namespace fs = std::filesystem;

namespace {

// Mode 0 marks an audio track, the same test planGrab uses to tell audio from data. The size
// returned here drives the read buffer, the progress total and the file offsets alike, so all
// three stay in step.
std::uint32_t sectorBytes(const burn::TocTrack& track) {
  return track.mode == 0 ? burn::kCdDaSectorBytes : burn::kDataSectorBytes;
}

// The end sector is exclusive. The sector count is widened before multiplying because a DVD passes
// 32 bits: 2,295,104 sectors of 2048 bytes are 4,700,372,992 bytes, above 4,294,967,295.
std::uint64_t trackBytes(const burn::TocTrack& track) {
  return std::uint64_t{track.end - track.start} * sectorBytes(track);
}

// Counts the bytes read over the whole grab into the reporter's percentage.
class Progress {
 public:
  Progress(tools::Reporter& reporter, const std::vector<burn::TocTrack>& tracks)
      : reporter_(reporter) {
    for (const auto& t : tracks) total_ += trackBytes(t);
  }
  std::uint64_t total() const { return total_; }
  void add(std::uint64_t bytes) {
    done_ += bytes;
    // A total of 0 is divided as 1. Multiplying first keeps the integer division useful: 65,536 of
    // 2,048,000 bytes gives 3.
    reporter_.setPercent(static_cast<int>(done_ * 100 / std::max<std::uint64_t>(total_, 1)));
  }

 private:
  tools::Reporter& reporter_;
  std::uint64_t total_ = 0;
  std::uint64_t done_ = 0;
};

// Copies the sectors of a track into `out`; the failure's log line, or empty.
std::string copyTrack(burn::Device& device, const burn::TocTrack& track,
                      plat::AtomicFileWriter& out, Progress& progress) {
  constexpr std::uint32_t kSectors = 32;
  const std::uint32_t size = sectorBytes(track);
  const std::uint32_t sectors = track.end - track.start;
  std::vector<char> buffer(std::size_t{kSectors} * size);
  for (std::uint32_t first = 0; first < sectors; first += kSectors) {
    // The last batch may be short: 1000 sectors go as 31 batches of 32 and one of 8, so no read
    // runs past the track's end.
    const std::uint32_t count = std::min(kSectors, sectors - first);
    // `first` counts from the start of the track, not of the disc.
    if (burn::Result r = device.readTrackSectors(track.number, first, count, buffer.data()); !r)
      return "reading track " + std::to_string(track.number) + " failed: " + r.message();
    if (!out.write(std::string_view(buffer.data(), std::size_t{count} * size))) return out.error();
    progress.add(std::uint64_t{count} * size);
  }
  return {};
}

// Room for `bytes` in `folder`; the refusal's log line, or empty.
std::string roomFor(const fs::path& folder, std::uint64_t bytes) {
  // A bare file name has no parent path, so the current folder is asked instead. When the free
  // space cannot be learned the grab goes ahead, and a full disk then shows up as a write error.
  const auto free = plat::freeSpace(folder.empty() ? fs::path(".") : folder);
  if (free && *free < bytes) {
    return "no room in " + folder.string() + ": " + std::to_string(bytes) + " bytes needed, " +
           std::to_string(*free) + " free";
  }
  return {};
}

// Types other than 1 to 4 are all described as DVD-R.
mds::Medium mediumOf(int discType) {
  switch (discType) {
    case 1:
      return mds::Medium::CdRom;
    case 2:
      return mds::Medium::CdR;
    case 3:
      return mds::Medium::CdRw;
    case 4:
      return mds::Medium::DvdRom;
    default:
      return mds::Medium::DvdR;
  }
}

// `why` goes to the log only, `info` to the caller. The default blames the disc; failures on the
// output side pass "Target".
Outcome failed(GrabRun& run, const std::string& why, const char* info = "Disc") {
  run.log.write("Grab failed: " + why);
  return {false, info};
}

}  // namespace

// All tracks go one after another through a single writer, which is committed only after the last,
// so an early return leaves no data file under its final name.
Outcome grabImage(GrabRun& run, const Plan& plan) {
  Progress progress(run.reporter, plan.tracks);
  const fs::path data = plan.kind == GrabKind::MediaDescriptor ? plan.dataFile : plan.image;
  if (std::string why = roomFor(data.parent_path(), progress.total()); !why.empty())
    return failed(run, why, "Target");
  plat::AtomicFileWriter out(data);
  if (!out.isOpen()) return failed(run, out.error(), "Target");
  mds::Descriptor descriptor;
  descriptor.medium = mediumOf(run.discType);
  std::uint64_t offset = 0;
  for (const auto& track : plan.tracks) {
    // copyTrack returns only text, so the writer's state tells the two causes apart: still open
    // means the read failed, closed means the write did.
    if (std::string why = copyTrack(run.device, track, out, progress); !why.empty())
      return failed(run, why, out.isOpen() ? "Disc" : "Target");
    descriptor.tracks.push_back({track.number, descriptor.isDvd() ? mds::kModeDvd : mds::kModeData,
                                 static_cast<std::uint16_t>(burn::kDataSectorBytes), track.start,
                                 track.end - track.start, offset});
    // Each track's descriptor entry holds the byte where its data begins: after a first track of
    // 100 data sectors the second starts at 204,800.
    offset += trackBytes(track);
  }
  if (!out.commit()) return failed(run, out.error(), "Target");
  if (plan.kind == GrabKind::MediaDescriptor) {
    // The descriptor last: a ".mds" that exists always has its whole ".mdf".
    std::string error;
    if (!plat::atomicReplace(plan.image, mds::encode(descriptor), &error)) {
      std::error_code ec;
      // The data file is already committed here, so it is taken back rather than left without its
      // descriptor.
      fs::remove(plan.dataFile, ec);
      return failed(run, error, "Target");
    }
  }
  return {true, plan.image.string()};
}

// The tracks are written into a staging folder of this grab and take their
// names only once all of them are there: a grab killed midway leaves no
// WAV file under a final name, only its staging folder, which the next grab
// removes.
Outcome grabWaves(GrabRun& run, const Plan& plan, const fs::path& folder) {
  Progress progress(run.reporter, plan.tracks);
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (std::string why = roomFor(folder, progress.total()); !why.empty())
    return failed(run, why, "Target");
  removeUnfinishedGrabs(folder);
  // Staging lies inside the target folder so that the later renames stay on one file system, where
  // rename works without copying.
  const fs::path staging = grabStaging(folder, ::getpid());
  fs::create_directories(staging, ec);
  std::vector<fs::path> written;
  // `written` stays empty until the renaming starts, so a failure while reading drops only the
  // staging folder.
  const auto undo = [&] {
    fs::remove_all(staging, ec);
    for (const auto& file : written) fs::remove(file, ec);
  };
  int n = 0;
  for (const auto& track : plan.tracks) {
    const fs::path file = waveFile(staging, plan.base, ++n);
    plat::AtomicFileWriter out(file);
    const std::uint64_t bytes = trackBytes(track);
    std::string why = out.isOpen() ? std::string() : out.error();
    // The header can be written first because the track's length is known from the table of
    // contents. The size fits 32 bits: even 360,000 sectors (80 minutes) make 846,720,000 bytes.
    if (why.empty() && !out.write(wav::canonicalHeader(static_cast<std::uint32_t>(bytes))))
      why = out.error();
    // Each step runs only while `why` is empty, so the first failure is the one reported.
    if (why.empty()) why = copyTrack(run.device, track, out, progress);
    if (why.empty() && !out.commit()) why = out.error();
    if (!why.empty()) {
      undo();  // a whole set of WAV files or none
      return failed(run, why, out.isOpen() ? "Disc" : "Target");
    }
  }
  for (int i = 1; i <= n; ++i) {
    const fs::path target = waveFile(folder, plan.base, i);
    if (::rename(waveFile(staging, plan.base, i).c_str(), target.c_str()) != 0) {
      // The text is built before undo(), whose file removals may change errno.
      const std::string why = "cannot name " + target.string() + ": " + std::strerror(errno);
      undo();
      return failed(run, why, "Target");
    }
    // Added only after its rename succeeded, so undo() removes just the files this grab has put in
    // place.
    written.push_back(target);
  }
  fs::remove_all(staging, ec);
  // Removal stops at the first missing number: after three tracks, old files 4 and 5 go, but a 7
  // without a 6 stays.
  for (int stale = n + 1; fs::exists(waveFile(folder, plan.base, stale)); ++stale)
    fs::remove(waveFile(folder, plan.base, stale), ec);
  return {true, "Waves\n" + plan.base};
}

}  // namespace grevik
