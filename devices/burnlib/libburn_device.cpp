// Real drives through libburn; see libburn_device.h.
#include "devices/burnlib/libburn_device.h"

#include <libburn/libburn.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "devices/burnlib/device_common.h"
#include "devices/burnlib/file_source.h"
#include "devices/burnlib/libburn_facts.h"
#include "devices/burnlib/libburn_runtime.h"
#include "devices/burnlib/libburn_source.h"
#include "devices/burnlib/paranoia_audio.h"
#include "devices/burnlib/view.h"
#include "devices/burnlib/write_speed.h"
#include "devices/drives/drives.h"

namespace burn {

namespace {

namespace fs = std::filesystem;

// Runs an optical drive, or a file used as a pseudo-drive, through libburn: disc facts, speeds,
// writing, verifying and blanking. openLibburnDrive hands the device out only after grab has taken
// the drive. Queries about the disc read its facts anew, while a write passes checkWritable,
// setUpWrite and runWrite in turn. Both write and blank end in regrab whether the job went well or
// not. A null drive_ means that the drive was let go or could not be taken again, and methods that
// need it then answer with lost().
constexpr std::uint64_t kSector = 2048;
constexpr std::uint32_t kDvd16x = 22160;  // KB/s
constexpr std::size_t kChunk = 64 * 1024;
constexpr auto kPoll = std::chrono::milliseconds(50);

bool isCdType(int type) { return (type >= 1 && type <= 3) || (type >= 10 && type <= 12); }
std::string trimmed(const char* text) {
  std::string out(text);
  while (!out.empty() && (out.back() == ' ' || out.back() == '\0')) out.pop_back();
  return out;
}

// How an image goes onto the disc: 2048-byte data sectors, or raw sectors
// (2352 bytes, or 2448 with their subchannels) of a disc image.
struct WriteKind {
  // The defaults describe a plain data track; write() treats any write type other than track at
  // once as a raw session.
  burn_write_types writeType = BURN_WRITE_TAO;
  int blockType = BURN_BLOCK_MODE1;
  int trackMode = BURN_MODE1;
  std::uint64_t sectorBytes = kSector;
};

WriteKind rawSessionKind(std::uint64_t bytes) {
  // Only the file's size decides, and 2448 is tried first. 235200 bytes is no multiple of 2448 but
  // is 100 * 2352, so it goes out as raw sectors; a size that fits neither goes out as 2048-byte
  // data sectors.
  if (bytes % 2448 == 0)
    return {BURN_WRITE_RAW, BURN_BLOCK_RAW96R, BURN_MODE_RAW | BURN_SUBCODE_R96, 2448};
  if (bytes % 2352 == 0) return {BURN_WRITE_SAO, BURN_BLOCK_SAO, BURN_MODE_RAW, 2352};
  return {BURN_WRITE_SAO, BURN_BLOCK_SAO, BURN_MODE1, kSector};
}

class LibburnDevice : public BackendDevice {
 public:
  LibburnDevice(std::shared_ptr<LibburnRuntime> runtime, std::string path, char letter,
                EventCallback callback, std::function<void(std::string_view)> log)
      : BackendDevice(std::move(callback)),
        runtime_(std::move(runtime)),
        path_(std::move(path)),
        letter_(letter),
        log_(std::move(log)) {
    // "stdio:/tmp/disc" gives the file "/tmp/disc". path_ keeps the prefix, because libburn needs
    // it to know a pseudo-drive; a non-empty stdioFile_ is what marks one here.
    if (path_.rfind("stdio:", 0) == 0) stdioFile_ = path_.substr(6);
  }
  ~LibburnDevice() override { letGo(); }

  // Takes the drive; NoDevice with libburn's reason when it cannot. A
  // pseudo-drive's file must be a disc file (drives::fileDriveProblem): a
  // FIFO, /dev/zero or a /proc file is no drive, and libburn never sees it.
  Result grab() {
    if (stdio()) {
      if (const std::string why = drives::fileDriveProblem(stdioFile_); !why.empty())
        return {Status::NoDevice, "no drive at " + path_ + ": " + why};
    }
    // Fills info_ with a new list, so an earlier one must have been given back first, as regrab
    // does through letGo.
    if (burn_drive_scan_and_grab(&info_, const_cast<char*>(path_.c_str()), 0) == 1) {
      drive_ = info_[0].drive;
      return {};
    }
    // Leaves letGo nothing to release after a failed grab; drive_ is still null at this point.
    info_ = nullptr;
    const std::string why = runtime_->drainMessages(log_);
    return {Status::NoDevice, "no drive at " + path_ + (why.empty() ? "" : ": " + why)};
  }

  const std::string& kernelName() const override { return path_; }
  char letter() const override { return letter_; }

  // ---- facts

  Result deviceInformation(DeviceInformation& out) override {
    if (!drive_) return lost();
    out.vendor = trimmed(info_[0].vendor);
    out.product = trimmed(info_[0].product);
    out.revision = trimmed(info_[0].revision);
    // libburn gives the buffer size in KB. A pseudo-drive has no buffer and reports 2 MiB.
    out.bufferSize = stdio() ? 2u << 20 : static_cast<std::uint32_t>(info_[0].buffer_size) * 1024;
    return {};
  }

  int insertedDiscType() override { return facts().type; }

  Result tocInformation(Toc& out) override {
    const DiscFacts f = facts();
    if (!f.present) return noDisc();
    out = f.toc;
    return {};
  }

  Result trackInformation(int track, TrackInformation& out) override {
    const DiscFacts f = facts();
    if (!f.present) return noDisc();
    out = {};
    // This number stands for the free space after the last track. With two tracks in one session
    // it is reported as track 3 of session 2, starting at the next writable sector.
    if (track == kInvisibleTrack) {
      out.number = static_cast<int>(f.toc.tracks.size()) + 1;
      out.session = f.toc.sessions + 1;
      out.start = f.nextWritable;
      out.freeSectors = static_cast<std::uint32_t>(f.freeSectors);
      out.blank = true;
      return {};
    }
    for (const auto& t : f.toc.tracks) {
      if (t.number != track) continue;
      out.number = t.number;
      out.session = t.session;
      out.mode = t.mode;
      out.start = t.start;
      out.length = t.end - t.start;
      return {};
    }
    return {Status::Failed, "no track " + std::to_string(track) + " on the disc"};
  }

  Result discInformation(DiscInformation& out) override {
    const DiscFacts f = facts();
    if (!f.present) return noDisc();
    out = {};
    out.state = f.blank        ? DiscInformation::State::Blank
                : f.appendable ? DiscInformation::State::Appendable
                               : DiscInformation::State::Complete;
    out.erasable = f.rewritable;
    out.sessions = f.toc.sessions;
    out.tracks = static_cast<int>(f.toc.tracks.size());
    setLeadOut(out, f.usedSectors + f.freeSectors);
    return {};
  }

  Result discUsedSpace(std::uint64_t& bytes) override {
    const DiscFacts f = facts();
    if (!f.present) return noDisc();
    bytes = f.usedSectors * kSector;
    return {};
  }

  Result discFreeSpace(std::uint64_t& bytes) override {
    const DiscFacts f = facts();
    if (!f.present) return noDisc();
    // A read-only disc has nothing to offer a writer, whatever free space its facts name.
    bytes = f.readOnly ? 0 : f.freeSectors * kSector;
    return {};
  }

  bool isDiscBlank() override {
    const DiscFacts f = facts();
    return f.present && f.blank;
  }

  Result supportedMediaFormats(MediaFormats& out) override {
    if (!drive_) return lost();
    out = {};
    if (stdio()) {
      out.writableTypes = {kStdioDiscType};
      return {};
    }
    int count = 0;
    int profiles[64];
    char current[64];
    burn_drive_get_all_profiles(drive_, &count, profiles, current);
    // The array holds 64 profiles, so the count is capped to it. Several profiles can map to one
    // disc type, hence the search before a type is added.
    for (int i = 0; i < std::min(count, 64); ++i) {
      const int type = discTypeOfProfile(profiles[i]);
      if (type != 0 && type != kDiscTypeEmpty && !isReadOnlyProfile(profiles[i]) &&
          std::find(out.writableTypes.begin(), out.writableTypes.end(), type) ==
              out.writableTypes.end())
        out.writableTypes.push_back(type);
    }
    return {};
  }

  Result supportedWriteModes(WriteModes& out) override {
    if (!drive_) return lost();
    if (stdio()) {
      out = {true, true, false, false};
      return {};
    }
    // Has to come before the block type masks are read, since it is what fills them in; a mask of
    // zero means that the mode is not supported.
    burn_drive_probe_cd_write_modes(info_);
    out.trackAtOnce = info_[0].tao_block_types != 0;
    out.sessionAtOnce = info_[0].sao_block_types != 0;
    out.raw = info_[0].raw_block_types != 0;
    out.packet = info_[0].packet_block_types != 0;
    return {};
  }

  Result speeds(Speeds& out) override {
    if (!drive_) return lost();
    // A negative speed is raised to 0 before the cast, which would otherwise turn it into a huge
    // unsigned number.
    const std::uint32_t readMax =
        stdio() ? kDvd16x
                : static_cast<std::uint32_t>(std::max(burn_drive_get_read_speed(drive_), 0));
    const std::uint32_t writeMax =
        stdio() ? kDvd16x
                : static_cast<std::uint32_t>(std::max(burn_drive_get_write_speed(drive_), 0));
    out.readMax = readMax;
    out.writeMax = writeMax;
    // The speeds asked for start at kMaxSpeed and may exceed what the drive can do; the smaller
    // value is the one reported.
    out.readCurrent = std::min(readSpeed_, readMax);
    out.writeCurrent = std::min(writeSpeed_, writeMax);
    return {};
  }

  Result testUnitReady() override { return facts().present ? Result() : noDisc(); }

  std::string volumeLabel() override {
    const DiscFacts f = facts();
    if (!f.present || f.blank || f.toc.tracks.empty()) return {};
    // The label comes from the last track, and sector numbers count from its start. With a track
    // at 1000, sector 16 is read at disc sector 1016, byte 2080768.
    const std::uint64_t start = f.toc.tracks.back().start;
    return volumeLabelOf([&](std::uint64_t sector, char* out) {
      return readBytes((start + sector) * kSector, out, kSector);
    });
  }

  // ---- settings

  // The write speed becomes the nearest the drive lists for its disc; a
  // pseudo-drive lists none and is paced at the speed asked, or not at all
  // at its maximum.
  Result setSpeeds(std::uint32_t readKBs, std::uint32_t writeKBs) override {
    if (!drive_) return lost();
    readSpeed_ = readKBs;
    writeKBs = nearestSpeed(writeKBs, stdio() ? std::vector<std::uint32_t>() : writeSpeedList());
    writeSpeed_ = writeKBs;
    // libburn takes 0 for the drive's maximum (for a pseudo-drive: unpaced).
    burn_drive_set_speed(drive_, readKBs >= kMaxSpeed ? 0 : static_cast<int>(readKBs),
                         writeKBs >= kMaxSpeed ? 0 : static_cast<int>(writeKBs));
    return {};
  }
  Result sendOpc() override {
    if (!facts().present) return noDisc();
    opc_ = true;  // performed at the start of the next write
    return {};
  }
  Result lock() override { return {}; }  // a grabbed drive is held by this process alone
  Result release() override { return {}; }

  // ---- writing

  Result trackAtOnceFromFile(const fs::path& image, bool testWrite) override {
    FileSource source(image);
    if (!source.isOpen()) return {Status::ReadFailed, "cannot open " + image.string()};
    return write(source, testWrite, WriteKind{});
  }

  Result trackAtOnceFromTree(ImageSource& image, bool testWrite) override {
    return write(image, testWrite, WriteKind{});
  }

  Result sessionAtOnceRaw(const fs::path& rawImage, bool testWrite) override {
    FileSource source(rawImage);
    if (!source.isOpen()) return {Status::ReadFailed, "cannot open " + rawImage.string()};
    return write(source, testWrite, rawSessionKind(source.size()));
  }

  Result closeSession() override {
    const DiscFacts f = facts();
    if (!f.present) return noDisc();
    if (f.blank) return {Status::Failed, "nothing to close on a blank disc"};
    return {};  // the write closed it
  }

  // ---- verify and blank

  Result verifyFile(const fs::path& image) override {
    FileSource source(image);
    if (!source.isOpen()) return {Status::ReadFailed, "cannot open " + image.string()};
    return verify(source);
  }

  Result verifyTree(ImageSource& image) override { return verify(image); }

  // Reads a track back: a data track through libburn (a real drive or a
  // file pseudo-drive alike), an audio track of a CD in a real drive through
  // libcdio-paranoia, which takes the device over from libburn.
  Result readTrackSectors(int track, std::uint32_t first, std::uint32_t count, char* out) override {
    // The table is read once and kept, so later calls do not depend on the drive, which the audio
    // branch below lets go.
    if (!tocRead_) {
      const DiscFacts f = facts();
      if (!f.present) return noDisc();
      toc_ = f.toc;
      tocRead_ = true;
    }
    const auto t = std::find_if(toc_.tracks.begin(), toc_.tracks.end(),
                                [track](const TocTrack& x) { return x.number == track; });
    if (t == toc_.tracks.end())
      return {Status::Failed, "the disc has no track " + std::to_string(track)};
    // Unsigned subtraction would wrap if the end lay before the start; such a track counts as
    // empty.
    const std::uint32_t length = t->end > t->start ? t->end - t->start : 0;
    // Compares with what is left of the track, because first + count could overflow 32 bits. For a
    // length of 100 and first 90, a count of 10 passes and 11 is refused. The first test keeps
    // length - first from wrapping.
    if (first > length || count > length - first)
      return {Status::ReadFailed, "sectors beyond the end of track " + std::to_string(track)};
    if (t->mode != 0) {
      if (!drive_) return lost();
      // Widened before the multiplication: from sector 2097152 on, the byte offset no longer fits
      // 32 bits.
      if (!readBytes((std::uint64_t{t->start} + first) * kSector, out,
                     std::size_t{count} * kSector))
        return {Status::ReadFailed,
                "track " + std::to_string(track) + " cannot be read in " + path_};
      return {};
    }
    if (stdio()) return {Status::WrongKind, "a file pseudo-drive holds no audio tracks"};
    // The reader is made on the first audio read and kept, so the drive is let go only once for a
    // run of reads.
    if (!audio_) {
      letGo();  // the audio reader opens the device itself
      audio_ = std::make_unique<ParanoiaAudio>(path_);
    }
    return audio_->read(t->start + first, count, out);
  }

  Result blank(bool quick) override {
    const DiscFacts f = facts();
    if (!f.present) return noDisc();
    if (!f.rewritable || f.readOnly) return {Status::NotRewritable, "the disc is not rewritable"};
    log_("blank (" + std::string(quick ? "quick" : "full") + ") of drive " + path_);
    Result result;
    // The first case that fits wins. A file is emptied, and an overwritable disc gets zeros over
    // 64 KiB or, for a full blank, over all it holds. Any other disc is erased by the drive,
    // unless it is blank already; then a finished progress event is all that is sent, so listeners
    // still see the job end.
    if (stdio())
      result = emptyFile();
    else if (f.overwritable)
      result = overwriteStart(quick ? kChunk : f.usedSectors * kSector);
    else if (!f.blank)
      result = erase(quick);
    else
      runOnLibraryThread([&] { emit(kEventWriteProgress, 1, 1); });
    // Done after a failed blank too, since the disc may have changed. The blank's own error is
    // returned before one from taking the drive again.
    if (Result again = regrab(); result && !again) return again;
    return result;
  }

 private:
  bool stdio() const { return !stdioFile_.empty(); }

  // No disc; or no drive at all, when taking it anew after a write failed.
  Result noDisc() const { return drive_ ? noDiscIn(letter_) : lost(); }
  Result lost() const { return {Status::NoDevice, "the drive at " + path_ + " is gone"}; }

  void letGo() {
    // Makes a second call do nothing, so the destructor may follow an earlier letGo.
    if (!info_) return;
    // The 0 leaves the disc in the drive. The release must come before the next line frees the
    // list that drive_ came from.
    burn_drive_release(drive_, 0);
    burn_drive_info_free(info_);
    info_ = nullptr;
    drive_ = nullptr;
  }

  // libburn learns the new state of a disc by taking the drive anew.
  Result regrab() {
    letGo();
    return grab();
  }

  DiscFacts facts() { return readDiscFacts(drive_, stdioFile_); }

  // The write speeds the drive names for its disc (KB/s, may repeat).
  std::vector<std::uint32_t> writeSpeedList() {
    std::vector<std::uint32_t> out;
    burn_speed_descriptor* list = nullptr;
    // Without a list the result is empty, and nearestSpeed then gets the same input as for a
    // pseudo-drive.
    if (burn_drive_get_speedlist(drive_, &list) != 1) return out;
    for (const burn_speed_descriptor* d = list; d; d = d->next) {
      if (d->write_speed > 0) out.push_back(static_cast<std::uint32_t>(d->write_speed));
    }
    // The list is a copy made for the caller, so it has to be freed here.
    burn_drive_free_speedlist(&list);
    return out;
  }

  bool readBytes(std::uint64_t offset, char* out, std::size_t count) {
    return readDiscBytes(drive_, offset, out, count);
  }

  // The checks a drive makes before it takes a write, in the simulated
  // backend's order and with its results.
  Result checkWritable(const DiscFacts& f, const WriteKind& kind, bool raw,
                       std::uint64_t bytes) const {
    // The order decides which reason is reported when several apply: a closed disc that is also
    // too small is NotBlank. Data may be added to an appendable disc, while a raw session needs a
    // blank one.
    if (!f.present) return noDisc();
    if (f.readOnly) return {Status::WrongKind, "a pressed disc cannot be written"};
    if (raw && !isCdType(f.type))
      return {Status::WrongKind, "a raw session can only be written to a CD"};
    if (!f.blank && !f.appendable) return {Status::NotBlank, "the disc is closed"};
    if (raw && !f.blank) return {Status::NotBlank, "the disc is not blank"};
    // Rounds up, as a started sector takes a whole one: 2049 bytes in 2048-byte sectors need 2.
    const std::uint64_t sectors = (bytes + kind.sectorBytes - 1) / kind.sectorBytes;
    // Also guarantees that bytes is not 0 later on, where runWrite divides by it.
    if (sectors == 0) return {Status::Failed, "nothing to write"};
    if (sectors > f.freeSectors)
      return {Status::TooSmall, std::to_string(sectors) + " sectors do not fit the " +
                                    std::to_string(f.freeSectors) + " free sectors of the disc"};
    return {};
  }

  Result write(ImageSource& source, bool testWrite, const WriteKind& kind) {
    const bool raw = kind.writeType != BURN_WRITE_TAO;
    const std::uint64_t bytes = source.size();
    if (Result r = checkWritable(facts(), kind, raw, bytes); !r) return r;
    // The source may have been read before, by an earlier write or verify, and must start from its
    // first byte.
    if (Result r = source.rewind(); !r) return r;
    log_((testWrite ? "test write of " : "write of ") + std::to_string(bytes) + " bytes to " +
         path_);

    // Declared ahead of the libburn objects because the disc refers to its source until
    // burn_disc_free.
    LibburnTrackSource track(source);
    burn_disc* disc = burn_disc_create();
    burn_session* session = burn_session_create();
    burn_track* data = burn_track_create();
    // No offset and no tail; the 1 has libburn fill a short last sector with zeros, in line with
    // the rounding up in checkWritable.
    burn_track_define_data(data, 0, 0, 1, kind.trackMode);
    const bool sourced =
        track.source() && burn_track_set_source(data, track.source()) == BURN_SOURCE_OK;
    burn_session_add_track(session, data, BURN_POS_END);
    burn_disc_add_session(disc, session, BURN_POS_END);
    // libburn counts references: the session holds the track and the disc holds the session, so
    // the local ones can be dropped here and burn_disc_free later frees the rest.
    burn_track_free(data);
    burn_session_free(session);
    burn_write_opts* opts = burn_write_opts_new(drive_);
    Result result =
        sourced && opts ? Result() : Result(Status::Failed, "the write cannot be set up");
    // Each step runs only if the ones before it worked, while the freeing below runs in every
    // case. An early return here would leak the options and the disc.
    if (result) result = setUpWrite(opts, disc, kind, testWrite);
    if (result) result = runWrite(opts, disc, track, bytes);
    if (opts) burn_write_opts_free(opts);
    burn_disc_free(disc);  // releases the track source before `track` goes
    // One sendOpc serves one write, even a write that failed.
    opc_ = false;
    // A failed write keeps its own error even if the drive cannot be taken again. The end event
    // goes out only when both have worked.
    if (Result again = regrab(); result && !again) return again;
    if (result) runOnLibraryThread([&] { emit(kEventWriteEnd, bytes, bytes); });
    return result;
  }

  // Track-at-once data goes in the write type the disc takes (track at once,
  // or disc at once where a disc asks for it, such as a quickly blanked
  // DVD-RW); a raw session in the type its sectors need.
  Result setUpWrite(burn_write_opts* opts, burn_disc* disc, const WriteKind& kind, bool testWrite) {
    burn_write_opts_set_simulate(opts, testWrite ? 1 : 0);
    burn_write_opts_set_underrun_proof(opts, underrunProtection() ? 1 : 0);
    burn_write_opts_set_perform_opc(opts, opc_ ? 1 : 0);
    burn_write_opts_set_multi(opts, 0);  // the write closes the disc
    char reasons[BURN_REASONS_LEN] = {};
    // The automatic choice sets the block type as well, so kind.blockType counts only in the other
    // arm. There the type must be set before the precheck, which judges the options as they stand.
    const bool typed =
        kind.writeType == BURN_WRITE_TAO
            ? burn_write_opts_auto_write_type(opts, disc, reasons, 2) != BURN_WRITE_NONE
            : burn_write_opts_set_write_type(opts, kind.writeType, kind.blockType) &&
                  burn_precheck_write(opts, disc, reasons, 1) > 0;
    if (!typed) {
      // Moves libburn's queued messages to the log, so they do not turn up in the error text of a
      // later operation.
      runtime_->drainMessages(log_);
      return {Status::Failed, std::string("the drive refuses the write: ") + trimmed(reasons)};
    }
    return {};
  }

  Result runWrite(burn_write_opts* opts, burn_disc* disc, const LibburnTrackSource& track,
                  std::uint64_t bytes) {
    // The lambda uses locals by reference and the outcome is read right after it, so
    // runOnLibraryThread must not return before the lambda has ended.
    runOnLibraryThread([&] {
      emit(kEventWriteBegin, bytes, 0);
      // Only starts the job, which libburn runs in a thread of its own; opts and disc must stay
      // alive until the wait below is over.
      burn_disc_write(opts, disc);
      int lastPercent = 0;
      waitWhileBusy([&](const burn_progress& p) {
        // Until libburn knows the number of sectors there is no progress to show.
        if (p.sectors <= 0) return;
        // The last sector may be padded, so the count is capped at the real size: with 5000 bytes,
        // 3 sectors would give 6144 and are reported as 5000.
        const std::uint64_t done = std::min<std::uint64_t>(
            static_cast<std::uint64_t>(std::max(p.sector, 0)) * kSector, bytes);
        const int percent = static_cast<int>(done * 100 / bytes);
        // Sends at most one event per whole percent, although the drive is polled far more often.
        // Nothing is sent while the figure is still 0.
        if (percent == lastPercent) return;
        lastPercent = percent;
        emit(kEventWriteProgress, bytes, done);
      });
    });
    // Asks about the job just ended, so it has to come before write() takes the drive anew.
    const bool well = burn_drive_wrote_well(drive_);
    const std::string why = runtime_->drainMessages(log_);
    if (well) return {};
    // When the source failed to deliver, its error names the real cause, and the drive's complaint
    // is only a result of it.
    if (!track.failure().ok()) return track.failure();
    return {Status::WriteFailed, "the write failed" + (why.empty() ? std::string() : ": " + why)};
  }

  // Polls the drive until its job (write, blank) is over.
  template <typename OnProgress>
  void waitWhileBusy(OnProgress&& onProgress) {
    burn_progress progress{};
    // There is no time limit: the loop ends only when the drive reports idle. The job must have
    // been started before, or an idle drive ends the wait at once.
    while (burn_drive_get_status(drive_, &progress) != BURN_DRIVE_IDLE) {
      onProgress(progress);
      std::this_thread::sleep_for(kPoll);
    }
  }

  Result verify(ImageSource& source) {
    const DiscFacts f = facts();
    if (!f.present) return noDisc();
    if (f.toc.tracks.empty()) return {Status::VerifyFailed, "the disc holds no data"};
    // The last track is the one a write has just added, so the source is compared with that one.
    const TocTrack& track = f.toc.tracks.back();
    const std::uint64_t bytes = source.size();
    // More data on the disc than in the source is accepted, as a padded last sector makes the
    // track longer than the file.
    if (bytes > std::uint64_t{track.end - track.start} * kSector)
      return {Status::VerifyFailed, "the disc holds less data than the source"};
    if (Result r = source.rewind(); !r) return r;
    Result result;
    const std::uint64_t at = track.start * kSector;
    runOnLibraryThread([&] {
      result = compareWithDisc(
          source, bytes,
          [&](std::uint64_t offset, char* out, std::size_t count) {
            // Offsets count from the start of the source; adding the track's start makes them disc
            // offsets.
            return readBytes(at + offset, out, count);
          },
          [&](std::uint64_t done) { emit(kEventReadProgress, bytes, done); });
    });
    runtime_->drainMessages(log_);
    return result;
  }

  // A pseudo-drive's blank: its file emptied.
  Result emptyFile() {
    Result result;
    runOnLibraryThread([&] {
      // A file that does not exist counts as empty already, so blanking it succeeds.
      if (::truncate(stdioFile_.c_str(), 0) != 0 && errno != ENOENT)
        result = {Status::WriteFailed, "cannot empty " + stdioFile_ + ": " + std::strerror(errno)};
      else
        emit(kEventWriteProgress, 1, 1);
    });
    return result;
  }

  // An overwritable disc's blank: zeros over its first `bytes` (the volume
  // descriptors, or all it holds), so it reads as blank.
  Result overwriteStart(std::uint64_t bytes) {
    // At least one chunk is written, so a full blank of a disc with no used sectors still clears
    // its first 64 KiB.
    bytes = std::max<std::uint64_t>(bytes, kChunk);
    std::vector<char> zeros(kChunk, '\0');
    Result result;
    runOnLibraryThread([&] {
      // Only whole chunks are written: 100000 bytes take two, 131072 in all, while the progress
      // shown stops at 100000.
      for (std::uint64_t done = 0; done < bytes; done += kChunk) {
        const bool last = done + kChunk >= bytes;
        // The flag on the last chunk has libburn flush the drive's buffer, so the zeros are on the
        // disc when the job ends.
        if (burn_random_access_write(drive_, static_cast<off_t>(done), zeros.data(), kChunk,
                                     last ? 1 : 0) <= 0) {
          result = {Status::WriteFailed,
                    "the disc cannot be overwritten near byte " + std::to_string(done)};
          return;
        }
        emit(kEventWriteProgress, bytes, std::min(done + kChunk, bytes));
      }
    });
    const std::string why = runtime_->drainMessages(log_);
    // libburn's messages are added to a failure only; after a success they go no further than the
    // log.
    if (!result.ok() && !why.empty()) return {result.status(), result.message() + ": " + why};
    return result;
  }

  // A sequential rewritable disc's blank, by the drive.
  Result erase(bool quick) {
    runOnLibraryThread([&] {
      // Returns at once while the drive works on, so the wait below is what makes this call last
      // as long as the erase.
      burn_disc_erase(drive_, quick ? 1 : 0);
      waitWhileBusy([&](const burn_progress& p) {
        // Totals here are sectors, not bytes as in a write, and the clamp keeps the position
        // between 0 and the total.
        if (p.sectors > 0)
          emit(kEventWriteProgress, static_cast<std::uint64_t>(p.sectors),
               static_cast<std::uint64_t>(std::clamp(p.sector, 0, p.sectors)));
      });
    });
    const bool well = burn_drive_wrote_well(drive_);
    const std::string why = runtime_->drainMessages(log_);
    if (well) return {};
    return {Status::WriteFailed, "the blank failed" + (why.empty() ? std::string() : ": " + why)};
  }

  // Declared first and so destroyed last. The destructor's letGo still needs libburn running.
  std::shared_ptr<LibburnRuntime> runtime_;
  std::string path_;
  std::string stdioFile_;  // the pseudo-drive's file; empty for an optical drive
  Toc toc_;                // of the disc read back
  bool tocRead_ = false;
  std::unique_ptr<ParanoiaAudio> audio_;  // reading audio tracks back
  char letter_;
  std::function<void(std::string_view)> log_;
  // Set and cleared together with drive_, which comes from this list and is of no use once it is
  // freed.
  burn_drive_info* info_ = nullptr;
  burn_drive* drive_ = nullptr;
  std::uint32_t readSpeed_ = kMaxSpeed;
  std::uint32_t writeSpeed_ = kMaxSpeed;
  bool opc_ = false;
};

}  // namespace

std::unique_ptr<Device> openLibburnDrive(const std::string& devicePath, char letter,
                                         EventCallback callback,
                                         std::function<void(std::string_view)> log,
                                         Result* result) {
  auto runtime = LibburnRuntime::acquire();
  if (!runtime) {
    if (result) *result = {Status::Failed, "the burning library (libburn) cannot start"};
    return nullptr;
  }
  // The device calls log_ without testing it, and an empty std::function would throw.
  if (!log) log = [](std::string_view) {};
  auto device = std::make_unique<LibburnDevice>(std::move(runtime), devicePath, letter,
                                                std::move(callback), std::move(log));
  // Taking the drive is a step apart from construction, so the reason for a failure can be passed
  // back. On failure the device is destroyed with nothing to release.
  Result grabbed = device->grab();
  if (result) *result = grabbed;
  if (!grabbed) return nullptr;
  return device;
}

}  // namespace burn
