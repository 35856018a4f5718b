// A simulated writer: facts come from the disc's medium.ini, writes go into
// the disc's folder, and every long operation runs on a library thread that
// reports its progress through the device's event callback.
#include "devices/burnlib/sim_device.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <span>
#include <thread>

#include "devices/burnlib/device_common.h"
#include "devices/burnlib/file_source.h"
#include "devices/burnlib/sim_cdda.h"
#include "devices/burnlib/view.h"
#include "devices/burnlib/write_speed.h"
#include "platform/core/files.h"
#include "platform/core/unique_fd.h"
#include "platform/core/text.h"
#include "platform/core/timescale.h"

namespace burn {
namespace {

namespace fs = std::filesystem;
// One read from the source, one write to the track file and one paced sleep all work in this unit;
// perChunk in write() and verify() is the time for exactly this many bytes.
constexpr std::size_t kChunk = 64 * 1024;

// Besides choosing the speed table, this decides in write() whether a raw session is accepted.
bool isCdType(int type) { return (type >= 1 && type <= 3) || (type >= 10 && type <= 12); }

// The write speeds (KB/s) a simulated writer has for a disc type: the usual
// steps up to its maximum (CD 48x, DVD 16x, BD 2x).
std::span<const std::uint32_t> writeSpeedsFor(int type) {
  static constexpr std::uint32_t kCd[] = {706, 1400, 2800, 4224, 5632, 7040, 8448};
  static constexpr std::uint32_t kDvd[] = {2770, 5540, 11080, 16620, 22160};
  static constexpr std::uint32_t kBd[] = {4495, 8991};
  // A type in neither the CD nor the BD range gets the DVD steps, so the span is never empty and
  // speeds() can take its back(). The arrays are static, so the span stays valid after the return.
  if (isCdType(type)) return kCd;
  if (type >= 17 && type <= 19) return kBd;
  return kDvd;
}

// Upper-cases the letter so that fault lookups and log lines use one spelling, whatever case the
// configuration has.
std::string letterText(char letter) { return std::string(1, plat::upperAscii(letter)); }

// Keeps no disc state between calls: each operation that needs the disc loads it afresh with
// currentDisc(), changes that private copy and makes the change last with saveMedium(). Checks run
// on the caller's thread and the long loops on a library thread. Those loops capture locals by
// reference and the code after them reads the results, so it relies on runOnLibraryThread()
// returning only when the loop has ended.
class SimDevice : public BackendDevice {
 public:
  SimDevice(const sim::World& world, sim::WriterConfig writer, std::string kernelName,
            EventCallback callback, std::function<void(std::string_view)> log)
      : BackendDevice(std::move(callback)),
        world_(world),
        writer_(std::move(writer)),
        kernelName_(std::move(kernelName)),
        log_(std::move(log)) {}

  const std::string& kernelName() const override { return kernelName_; }
  char letter() const override { return writer_.letter; }

  Result deviceInformation(DeviceInformation& out) override {
    out.vendor = writer_.vendor;
    out.product = writer_.product;
    out.revision = writer_.revision;
    out.bufferSize = 2u << 20;
    return {};
  }

  int insertedDiscType() override {
    auto disc = currentDisc();
    return disc ? disc->medium.type : kDiscTypeEmpty;
  }

  Result tocInformation(Toc& out) override {
    auto disc = currentDisc();
    if (!disc) return noDisc();
    // Cleared first, so tracks left in the caller's object from an earlier call do not mix with
    // this disc's. Without a disc the object is left untouched.
    out = {};
    out.sessions = disc->medium.sessions;
    for (const auto& t : disc->medium.tracks) {
      out.tracks.push_back({t.number, t.session, t.mode, t.start, t.end});
    }
    return {};
  }

  Result trackInformation(int track, TrackInformation& out) override {
    auto disc = currentDisc();
    if (!disc) return noDisc();
    const auto& m = disc->medium;
    out = {};
    // Describes the space after the last track instead of a recorded one. With 2 tracks in 1
    // session it reports number 3 in session 2, starting where the used sectors end.
    if (track == kInvisibleTrack) {
      out.number = static_cast<int>(m.tracks.size()) + 1;
      out.session = m.sessions + 1;
      out.start = static_cast<std::uint32_t>(m.usedSectors());
      out.freeSectors = static_cast<std::uint32_t>(m.freeSectors());
      out.blank = true;
      return {};
    }
    for (const auto& t : m.tracks) {
      if (t.number == track) {
        out.number = t.number;
        out.session = t.session;
        out.mode = t.mode;
        out.start = t.start;
        out.length = t.length();
        return {};
      }
    }
    return {Status::Failed, "no track " + std::to_string(track) + " on the disc"};
  }

  Result discInformation(DiscInformation& out) override {
    auto disc = currentDisc();
    if (!disc) return noDisc();
    const auto& m = disc->medium;
    out = {};
    // Blank is tested first, so it wins over the closed flag; Appendable is what remains when
    // neither is set.
    out.state = m.blank    ? DiscInformation::State::Blank
                : m.closed ? DiscInformation::State::Complete
                           : DiscInformation::State::Appendable;
    out.erasable = m.rewritable;
    out.sessions = m.sessions;
    out.tracks = static_cast<int>(m.tracks.size());
    setLeadOut(out, m.capacity);
    return {};
  }

  Result discUsedSpace(std::uint64_t& bytes) override {
    auto disc = currentDisc();
    if (!disc) return noDisc();
    bytes = disc->medium.usedBytes();
    return {};
  }

  Result discFreeSpace(std::uint64_t& bytes) override {
    auto disc = currentDisc();
    if (!disc) return noDisc();
    // A read-only type reports no free space even if its recorded size is below its capacity.
    bytes = sim::discTypeReadOnly(disc->medium.type) ? 0 : disc->medium.freeBytes();
    return {};
  }

  bool isDiscBlank() override {
    auto disc = currentDisc();
    return disc && disc->medium.blank;
  }

  Result supportedMediaFormats(MediaFormats& out) override {
    out = {};
    // The list depends only on the disc types, not on this writer's configuration or the disc
    // inside.
    for (int type = 1; type <= 19; ++type) {
      if (type != kDiscTypeEmpty && !sim::discTypeReadOnly(type)) out.writableTypes.push_back(type);
    }
    return {};
  }

  Result supportedWriteModes(WriteModes& out) override {
    out = {true, true, true, true};
    return {};
  }

  Result speeds(Speeds& out) override {
    const int type = insertedDiscType();
    // Without a disc the type is kDiscTypeEmpty, which still selects a table, so this call
    // succeeds on an empty drive.
    const std::uint32_t max = writeSpeedsFor(type).back();
    out.readMax = max;
    out.writeMax = max;
    // The stored speeds are capped when reported, not when the disc changes. After 22160 was set
    // for a DVD, inserting a CD reports min(22160, 8448) = 8448.
    out.readCurrent = std::min(readSpeed_, max);
    out.writeCurrent = std::min(writeSpeed_, max);
    return {};
  }

  Result testUnitReady() override { return currentDisc() ? Result() : noDisc(); }

  std::string volumeLabel() override {
    auto disc = currentDisc();
    return disc ? disc->medium.volumeLabel : std::string();
  }

  Result setSpeeds(std::uint32_t readKBs, std::uint32_t writeKBs) override {
    readSpeed_ = readKBs;
    // The step is chosen for the disc present at this moment and is not chosen again after a
    // change of disc. The read speed above is kept as it was asked for.
    writeSpeed_ = nearestSpeed(writeKBs, writeSpeedsFor(insertedDiscType()));
    return {};
  }
  Result sendOpc() override { return currentDisc() ? Result() : noDisc(); }
  Result lock() override { return {}; }
  Result release() override { return {}; }

  Result trackAtOnceFromFile(const fs::path& image, bool testWrite) override {
    FileSource source(image);
    if (!source.isOpen()) return {Status::ReadFailed, "cannot open " + image.string()};
    // The source lives in this frame, which is enough because write() has finished with it when it
    // returns. The last argument false means a data track that leaves the disc open.
    return write(source, testWrite, false);
  }

  Result trackAtOnceFromTree(ImageSource& image, bool testWrite) override {
    return write(image, testWrite, false);
  }

  Result sessionAtOnceRaw(const fs::path& rawImage, bool testWrite) override {
    FileSource source(rawImage);
    if (!source.isOpen()) return {Status::ReadFailed, "cannot open " + rawImage.string()};
    return write(source, testWrite, true);
  }

  Result closeSession() override {
    auto disc = currentDisc();
    if (!disc) return noDisc();
    // Closing a disc that is already closed is not refused; it saves the same flag again.
    if (disc->medium.blank) return {Status::Failed, "nothing to close on a blank disc"};
    disc->medium.closed = true;
    return saveMedium(*disc);
  }

  Result verifyFile(const fs::path& image) override {
    FileSource source(image);
    if (!source.isOpen()) return {Status::ReadFailed, "cannot open " + image.string()};
    return verify(source);
  }

  Result verifyTree(ImageSource& image) override { return verify(image); }

  Result writeAudioSession(const AudioSession& session, bool testWrite) override {
    auto disc = currentDisc();
    if (!disc) return noDisc();
    int failAt = -1;
    // The fault is looked up only after the disc check, so a call on an empty drive returns before
    // reaching it. Text without a leading number counts as 0, and 150 is limited to 100.
    if (auto fault = world_.takeFault(sim::faults::kBurnFailAt, letterText(writer_.letter)))
      failAt = std::clamp(plat::leadingNumber<int>(*fault).value_or(0), 0, 100);
    // Holds disc->medium by reference, so the writer's changes land in this method's copy and
    // reach the disc's folder only through saveMedium() below.
    SimAudioBurn burn{disc->folder, disc->medium,
                      std::chrono::duration_cast<std::chrono::microseconds>(
                          plat::scaled(robotDurations().burnMs)),
                      failAt, [this](int event, std::uint64_t total, std::uint64_t done) {
                        emit(event, total, done);
                      }};
    log_((testWrite ? "test write of " : "write of ") + std::to_string(session.tracks.size()) +
         " audio tracks to drive " + letterText(writer_.letter) + ":");
    Result result = simWriteAudioSession(burn, session, testWrite);
    if (testWrite || disc->medium.tracks.empty()) return result;  // the disc is as it was
    // A failed write that left tracks is saved too, before its own error is returned; otherwise
    // the folder would hold tracks the medium does not list. An error in saving takes precedence
    // over the write's result.
    if (Result saved = saveMedium(*disc); !saved) return saved;
    return result;
  }

  Result readTrackSectors(int track, std::uint32_t first, std::uint32_t count, char* out) override {
    auto disc = currentDisc();
    if (!disc) return noDisc();
    // A drive reads a whole disc in the time of a verify.
    const auto wholeDisc = std::chrono::duration_cast<std::chrono::microseconds>(
        plat::scaled(robotDurations().verifyMs));
    // The test avoids a division by zero. The sleep is the share of the disc being read: 3600
    // sectors of 360000 take a hundredth of the verify time.
    if (disc->medium.capacity > 0)
      std::this_thread::sleep_for(wholeDisc * count / disc->medium.capacity);
    return simReadTrackSectors(disc->folder, disc->medium, track, first, count, out);
  }

  Result blank(bool quick) override {
    auto disc = currentDisc();
    if (!disc) return noDisc();
    if (!disc->medium.rewritable || sim::discTypeReadOnly(disc->medium.type)) {
      return {Status::NotRewritable, "the disc is not rewritable"};
    }
    const auto durations = robotDurations();
    // The quick form differs only in time, a quarter of the full one; the tracks are removed in
    // both.
    const auto total = plat::scaled(quick ? durations.blankMs / 4 : durations.blankMs);
    runOnLibraryThread([&] {
      constexpr int kSteps = 20;
      // Progress is counted in steps, not bytes: the total is 20 and the last event reports 20 of
      // 20.
      for (int i = 1; i <= kSteps; ++i) {
        std::this_thread::sleep_for(total / kSteps);
        emit(kEventWriteProgress, kSteps, static_cast<std::uint64_t>(i));
      }
    });
    // Runs before the track list is cleared because the file names come from it. The error code
    // keeps a file that is already gone from throwing.
    for (const auto& t : disc->medium.tracks) {
      std::error_code ec;
      fs::remove(disc->folder / sim::trackFileName(t.number), ec);
    }
    disc->medium.tracks.clear();
    disc->medium.sessions = 0;
    disc->medium.blank = true;
    disc->medium.closed = false;
    disc->medium.volumeLabel.clear();
    Result saved = saveMedium(*disc);
    clearView(world_.viewFolder(writer_.letter));
    return saved;
  }

 private:
  // A copy of the disc's facts as read at one moment; changing it has no effect on the folder
  // until saveMedium() is called.
  struct Disc {
    fs::path folder;
    sim::Medium medium;
  };

  Result noDisc() const { return noDiscIn(writer_.letter); }

  // Gives nothing when the drive state is not DiscPresent, when the silent fault is set for this
  // letter, when no disc lies in the writer, or when its medium cannot be read. Callers cannot
  // tell these cases apart and treat each as no disc.
  std::optional<Disc> currentDisc() const {
    if (world_.driveState(writer_.letter) != sim::DriveState::DiscPresent) return std::nullopt;
    if (world_.fault(std::string(sim::faults::kDriveSilent) + letterText(writer_.letter))) {
      return std::nullopt;
    }
    auto ref = world_.topDisc(sim::Place::writer(writer_.letter));
    if (!ref) return std::nullopt;
    auto medium = sim::readMedium(ref->folder);
    if (!medium) return std::nullopt;
    return Disc{ref->folder, std::move(*medium)};
  }

  Result saveMedium(const Disc& disc) const {
    std::string error;
    if (!sim::writeMedium(disc.folder, disc.medium, &error)) return {Status::Failed, error};
    return {};
  }

  // A writer whose robot is not found in the world gets the default durations.
  sim::Durations robotDurations() const {
    if (const auto* robot = world_.robot(writer_.robot)) return robot->durations;
    return {};
  }

  // All refusals come before the source is rewound or a file is created, so a refused write leaves
  // the folder untouched. A sessionAtOnce write needs a blank CD and closes it; the other kind may
  // append to an open disc.
  Result write(ImageSource& source, bool testWrite, bool sessionAtOnce) {
    auto disc = currentDisc();
    if (!disc) return noDisc();
    sim::Medium& m = disc->medium;
    if (sim::discTypeReadOnly(m.type))
      return {Status::WrongKind, "a pressed disc cannot be written"};
    if (sessionAtOnce && !isCdType(m.type)) {
      return {Status::WrongKind, "a raw session can only be written to a CD"};
    }
    if (m.closed) return {Status::NotBlank, "the disc is closed"};
    if (sessionAtOnce && !m.blank) return {Status::NotBlank, "the disc is not blank"};
    const std::uint64_t bytes = source.size();
    // Rounds up, so one byte past a full sector takes another whole sector, and an empty source
    // gives 0 and is refused below.
    const std::uint64_t sectors = (bytes + sim::kSectorBytes - 1) / sim::kSectorBytes;
    if (sectors == 0) return {Status::Failed, "nothing to write"};
    if (sectors > m.freeSectors()) {
      return {Status::TooSmall, std::to_string(sectors) + " sectors do not fit the " +
                                    std::to_string(m.freeSectors()) + " free sectors of the disc"};
    }
    // Lets the same source be used again, for example after a test write has read it to its end.
    if (Result r = source.rewind(); !r) return r;

    int failAt = -1;
    if (auto fault = world_.takeFault(sim::faults::kBurnFailAt, letterText(writer_.letter))) {
      failAt = std::clamp(plat::leadingNumber<int>(*fault).value_or(0), 0, 100);
    }
    const int number = static_cast<int>(m.tracks.size()) + 1;
    const fs::path trackFile = disc->folder / sim::trackFileName(number);
    // Data is collected under this name and renamed afterwards, so the final track name appears
    // only once writing has stopped.
    const fs::path partFile = disc->folder / (sim::trackFileName(number) + ".part");
    const auto duration = plat::scaled(robotDurations().burnMs);
    const double share = m.capacity ? static_cast<double>(sectors) / m.capacity : 1.0;
    // The burn time is scaled to the share of the disc, then to one chunk. With a burn time of 100
    // s, a share of 0.1 and 6553600 bytes (100 chunks), each chunk sleeps 100 ms.
    const auto perChunk = std::chrono::duration_cast<std::chrono::microseconds>(
        duration * share * kChunk / static_cast<double>(std::max<std::uint64_t>(bytes, 1)));
    log_((testWrite ? "test write of " : "write of ") + std::to_string(bytes) + " bytes to drive " +
         letterText(writer_.letter) + ":");

    Result result;
    std::uint64_t written = 0;
    runOnLibraryThread([&] {
      // Blocks of zeros become holes: a sparse image stays sparse on the disc.
      plat::UniqueFd out;
      if (!testWrite) {
        out.reset(::open(partFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        if (!out) {
          result = {Status::WriteFailed, "cannot write to the disc"};
          return;
        }
      }
      // Sets the file length to the bytes counted, since a hole at the end would otherwise leave
      // the file short. It runs on each way out after the file is opened, so a failed track also
      // keeps its exact length; a test write has no file and skips it.
      const auto finishFile = [&] {
        if (out && ::ftruncate(out.get(), static_cast<off_t>(written)) != 0)
          result = {Status::WriteFailed, "write error on the disc"};
      };
      emit(kEventWriteBegin, bytes, 0);
      std::vector<char> buffer(kChunk);
      int lastPercent = 0;
      while (written < bytes) {
        std::size_t got = 0;
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, bytes - written));
        // A read that succeeds with no bytes before size() is reached becomes ReadFailed, which
        // also keeps the loop from spinning; a failed read passes on its own error.
        if (Result r = source.read(buffer.data(), want, got); !r || got == 0) {
          result = r ? Result(Status::ReadFailed, "the source ended before its size") : r;
          return finishFile();
        }
        if (!testWrite && !plat::writeKeepingHoles(out.get(), std::string_view(buffer.data(), got))) {
          result = {Status::WriteFailed, "write error on the disc"};
          return finishFile();
        }
        // Counted only after the chunk is written, so a chunk whose write failed is cut off by
        // finishFile() and not recorded.
        written += got;
        const int percent = static_cast<int>(written * 100 / bytes);
        // Checked after the chunk is counted, so a value of 0 still leaves one chunk on the disc.
        // With 200000 bytes the chunks end at 32, 65, 98 and 100 percent, so a failure set at 50
        // comes after the second one, with 131072 bytes kept.
        if (failAt >= 0 && percent >= failAt) {
          result = {Status::WriteFailed, "the write failed at " + std::to_string(failAt) + "%"};
          return finishFile();
        }
        if (perChunk.count() > 0) std::this_thread::sleep_for(perChunk);
        // Reports only when the whole percent changes, so a large image sends at most 100 progress
        // events.
        if (percent != lastPercent) {
          lastPercent = percent;
          emit(kEventWriteProgress, bytes, written);
        }
      }
      finishFile();
    });
    std::error_code ec;
    if (testWrite) {
      if (result) runOnLibraryThread([&] { emit(kEventWriteEnd, bytes, bytes); });
      return result;
    }
    // Nothing reached the disc, so the part file is dropped and the medium stays as it was, still
    // writable.
    if (!result && written == 0) {
      fs::remove(partFile, ec);
      return result;
    }
    // A failed write spoils the disc: what reached it stays as a short track.
    fs::rename(partFile, trackFile, ec);
    if (ec) return {Status::WriteFailed, "cannot finish the track: " + ec.message()};
    // Taken before the new track joins the list, so it is the end of what was there already.
    const std::uint32_t start = static_cast<std::uint32_t>(m.usedSectors());
    const std::uint64_t recorded =
        result ? sectors : (written + sim::kSectorBytes - 1) / sim::kSectorBytes;
    sim::Track track;
    track.number = number;
    // The first write on a disc with 0 sessions goes into session 1; later tracks join the last
    // session.
    track.session = std::max(m.sessions, 1);
    track.mode = sessionAtOnce ? 0 : 1;
    track.start = start;
    track.end = start + static_cast<std::uint32_t>(recorded);
    m.tracks.push_back(track);
    m.sessions = std::max(m.sessions, 1);
    m.blank = false;
    if (sessionAtOnce) m.closed = true;
    // Reads the label from the track file, so it has to come after the rename.
    if (!sessionAtOnce) m.volumeLabel = imageVolumeLabel(trackFile);
    // Saved for failed writes as well, so the short track is on record before the error is
    // returned. The end event is sent only after a successful write has been saved.
    if (Result saved = saveMedium(*disc); !saved) return saved;
    if (!result) return result;
    runOnLibraryThread([&] { emit(kEventWriteEnd, bytes, bytes); });
    if (!sessionAtOnce) refreshView(trackFile, world_.viewFolder(writer_.letter));
    return {};
  }

  // Compares the source with the last track only, so it checks the most recent write and not
  // earlier ones.
  Result verify(ImageSource& source) {
    auto disc = currentDisc();
    if (!disc) return noDisc();
    if (disc->medium.tracks.empty()) return {Status::VerifyFailed, "the disc holds no data"};
    const auto& track = disc->medium.tracks.back();
    const fs::path trackFile = disc->folder / sim::trackFileName(track.number);
    const std::uint64_t bytes = source.size();
    // A smaller source is accepted, since a track is recorded in whole sectors and may be longer
    // than the data.
    if (bytes > std::uint64_t{track.length()} * sim::kSectorBytes) {
      return {Status::VerifyFailed, "the disc holds less data than the source"};
    }
    if (Result r = source.rewind(); !r) return r;
    // Looked up before the comparison but applied only after it succeeds, so a real difference is
    // reported with its own message and the progress events still run.
    const bool injected =
        world_.takeFault(sim::faults::kVerifyFails, letterText(writer_.letter)).has_value();
    const auto duration = plat::scaled(robotDurations().verifyMs);
    const double share = disc->medium.capacity ? static_cast<double>(bytes / sim::kSectorBytes) /
                                                     disc->medium.capacity
                                               : 1.0;
    // Unlike in write(), the source may be empty here, and the lower bound of 1 avoids a division
    // by zero.
    const auto perChunk = std::chrono::duration_cast<std::chrono::microseconds>(
        duration * share * kChunk / static_cast<double>(std::max<std::uint64_t>(bytes, 1)));
    Result result;
    runOnLibraryThread([&] {
      std::ifstream disk(trackFile, std::ios::binary);
      result = compareWithDisc(
          source, bytes,
          [&](std::uint64_t offset, char* out, std::size_t count) {
            std::fill(out, out + count, '\0');  // a short track file reads as zeros
            // A read that ran past the end leaves the stream in a failed state, and without this
            // the next seek and read would fail too.
            disk.clear();
            disk.seekg(static_cast<std::streamoff>(offset));
            disk.read(out, static_cast<std::streamsize>(count));
            if (perChunk.count() > 0) std::this_thread::sleep_for(perChunk);
            return true;
          },
          [&](std::uint64_t done) { emit(kEventReadProgress, bytes, done); });
    });
    if (result && injected) return {Status::VerifyFailed, "the verify failed"};
    return result;
  }

  // Held by reference, so the world must outlive the device.
  const sim::World& world_;
  sim::WriterConfig writer_;
  std::string kernelName_;
  std::function<void(std::string_view)> log_;
  std::uint32_t readSpeed_ = kMaxSpeed;
  std::uint32_t writeSpeed_ = kMaxSpeed;
};

}  // namespace

std::unique_ptr<Device> createSimDevice(const sim::World& world, const sim::WriterConfig& writer,
                                        std::string kernelName, EventCallback callback,
                                        std::function<void(std::string_view)> log) {
  return std::make_unique<SimDevice>(world, writer, std::move(kernelName), std::move(callback),
                                     std::move(log));
}

}  // namespace burn
