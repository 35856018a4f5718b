// Audio CDs on a simulated writer (see sim_cdda.h).
#include "devices/burnlib/sim_cdda.h"

#include <algorithm>
#include <fstream>
#include <thread>
#include <vector>

#include "devices/sim/audio_disc.h"
#include "devices/sim/disc_types.h"
#include "platform/core/start_port.h"

namespace burn {

namespace {

namespace fs = std::filesystem;

bool writableCd(int type) { return type == 2 || type == 3 || type == 11 || type == 12; }

// Rounds up: one byte beyond a whole sector takes another full sector.
std::uint64_t sectorsOf(std::uint64_t bytes) {
  return (bytes + kCdDaSectorBytes - 1) / kCdDaSectorBytes;
}

// Writes the tracks one after the other, the pauses between them; counts
// every byte of samples taken into `done`.
class AudioWrite {
 public:
  AudioWrite(SimAudioBurn& burn, const AudioSession& session, bool testWrite)
      : burn_(burn), session_(session), testWrite_(testWrite) {
    for (const auto& t : session.tracks) total_ += t.samples->size();
  }

  // Writes the tracks in order and stops at the first failure; the end event is sent only after
  // success.
  Result run() {
    const double share =
        static_cast<double>(totalSectors()) / std::max<std::uint32_t>(burn_.medium.capacity, 1);
    // Spreads the time of a whole disc over the chunks by the share of the disc used. With 60
    // seconds for the disc, half of it used and 64 MiB of samples, each 64 KiB chunk waits about
    // 29 ms. The lower bounds of 1 keep an empty session or a capacity of 0 from dividing by zero.
    perChunk_ = std::chrono::duration_cast<std::chrono::microseconds>(
        burn_.wholeDisc * share * kChunk / static_cast<double>(std::max<std::uint64_t>(total_, 1)));
    burn_.emit(kEventWriteBegin, total_, 0);
    std::uint32_t start = 0;
    Result result;
    for (std::size_t i = 0; i < session_.tracks.size() && result; ++i) {
      // The first track's pause is left out here and in totalSectors(), so the layout matches the
      // capacity check. Tracks of 1000 and 2000 sectors with a pause of 150 occupy 0 to 1000 and
      // 1150 to 3150.
      if (i > 0) start += session_.tracks[i].pauseSectors;
      result = writeTrack(static_cast<int>(i) + 1, *session_.tracks[i].samples, start);
      if (!written_.empty()) start = written_.back().end;
    }
    if (result) burn_.emit(kEventWriteEnd, total_, total_);
    return result;
  }

  std::uint64_t totalSectors() const {
    std::uint64_t sectors = 0;
    for (std::size_t i = 0; i < session_.tracks.size(); ++i) {
      sectors += sectorsOf(session_.tracks[i].samples->size());
      if (i > 0) sectors += session_.tracks[i].pauseSectors;
    }
    return sectors;
  }
  const std::vector<sim::Track>& written() const { return written_; }

 private:
  static constexpr std::size_t kChunk = 64 * 1024;

  // Writes to a ".part" file and renames it once the data is closed, so an unfinished file does
  // not carry the track's name. A failure after some bytes still keeps and records what was
  // written, as on a real disc; a failure before the first byte removes the file. A test write
  // reads the samples but touches no file.
  Result writeTrack(int number, ImageSource& samples, std::uint32_t start) {
    if (Result r = samples.rewind(); !r) return r;
    const fs::path file = burn_.discFolder / sim::trackFileName(number);
    const fs::path part = burn_.discFolder / (sim::trackFileName(number) + ".part");
    std::ofstream out;
    if (!testWrite_) {
      out.open(part, std::ios::binary | std::ios::trunc);
      if (!out) return {Status::WriteFailed, "cannot write to the disc"};
    }
    const std::uint64_t bytes = samples.size();
    std::uint64_t got = 0;
    Result result = copy(samples, bytes, out, got);
    if (!testWrite_) {
      // The last sector is padded with silence, as a CD-DA sector is whole.
      const std::uint64_t padded = result ? sectorsOf(bytes) * kCdDaSectorBytes : got;
      out << std::string(static_cast<std::size_t>(padded - got), '\0');
      out.flush();
      // An earlier failure from copy() is kept, as it tells the cause.
      if (!out && result) result = {Status::WriteFailed, "write error on the disc"};
      out.close();
      std::error_code ec;
      if (got == 0) {
        fs::remove(part, ec);
      } else {
        fs::rename(part, file, ec);
        // A partial track counts its last, incomplete sector as a whole one; its file is not
        // padded, and simReadTrackSectors() supplies the zeros.
        const auto length = static_cast<std::uint32_t>(
            result ? sectorsOf(bytes) : (got + kCdDaSectorBytes - 1) / kCdDaSectorBytes);
        written_.push_back(sim::Track{number, 1, 0, start, start + length});
      }
    }
    return result;
  }

  // Updates `got` chunk by chunk, so the caller knows after a failure how much was taken. The
  // source may return less than asked for; only a read of nothing before the announced size is an
  // error.
  Result copy(ImageSource& samples, std::uint64_t bytes, std::ofstream& out, std::uint64_t& got) {
    std::vector<char> buffer(kChunk);
    while (got < bytes) {
      std::size_t n = 0;
      const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, bytes - got));
      if (Result r = samples.read(buffer.data(), want, n); !r || n == 0)
        return r ? Result(Status::ReadFailed, "a track's source ended before its size") : r;
      if (!testWrite_ && !out.write(buffer.data(), static_cast<std::streamsize>(n)))
        return {Status::WriteFailed, "write error on the disc"};
      got += n;
      // Counts over all tracks, so the percentage is that of the session and not of the current
      // track.
      done_ += n;
      const int percent = static_cast<int>(done_ * 100 / std::max<std::uint64_t>(total_, 1));
      // A negative setting turns the simulated failure off. The test comes after the chunk was
      // written, so even a setting of 0 leaves one chunk on the disc.
      if (burn_.failAtPercent >= 0 && percent >= burn_.failAtPercent)
        return {Status::WriteFailed, "the write failed at " + std::to_string(percent) + "%"};
      if (perChunk_.count() > 0) std::this_thread::sleep_for(perChunk_);
      // Reports only when the whole percentage changes, which keeps short chunks of a long session
      // from flooding the callback.
      if (percent != lastPercent_) {
        lastPercent_ = percent;
        burn_.emit(kEventWriteProgress, total_, done_);
      }
    }
    return {};
  }

  SimAudioBurn& burn_;
  const AudioSession& session_;
  const bool testWrite_;
  std::uint64_t total_ = 0;
  std::uint64_t done_ = 0;
  int lastPercent_ = 0;
  std::chrono::microseconds perChunk_{0};
  std::vector<sim::Track> written_;
};

}  // namespace

// Makes all its checks before the first write, so a refused session leaves the medium as it was.
// The medium's record is changed only after the writer has finished.
Result simWriteAudioSession(SimAudioBurn& burn, const AudioSession& session, bool testWrite) {
  sim::Medium& m = burn.medium;
  if (!writableCd(m.type)) return {Status::WrongKind, "an audio CD is written on a CD-R or CD-RW"};
  if (!m.blank || !m.tracks.empty()) {
    return {Status::NotBlank, "an audio CD is written disc-at-once on a blank disc"};
  }
  if (session.tracks.empty() || session.tracks.size() > 99)
    return {Status::Failed, "an audio CD holds 1 to 99 tracks"};
  for (std::size_t i = 0; i < session.tracks.size(); ++i) {
    const auto& t = session.tracks[i];
    if (!t.samples) return {Status::Failed, "a track without samples"};
    // As a real writer: a track shorter than 4 seconds is refused before
    // anything is written.
    if (const std::uint64_t sectors = sectorsOf(t.samples->size()); sectors < kMinTrackSectors) {
      return {Status::Failed, "track " + std::to_string(i + 1) + " holds " +
                                  std::to_string(sectors) + " sectors; a CD track holds at least " +
                                  std::to_string(kMinTrackSectors) + " (4 seconds)"};
    }
  }
  AudioWrite write(burn, session, testWrite);
  if (write.totalSectors() > m.capacity) {
    return {Status::TooSmall, std::to_string(write.totalSectors()) +
                                  " sectors of sound do not fit the " + std::to_string(m.capacity) +
                                  " sectors of the disc"};
  }
  Result result;
  // The library thread; refused by the system (after the retries), the
  // write runs on this thread instead.
  plat::ThreadStart worker = plat::startThread([&] { result = write.run(); }, "the library thread");
  // The worker writes to `result` and `write` on this stack frame, so it must be joined before
  // either is read or goes out of scope.
  if (worker.started())
    worker.thread.join();
  else
    result = write.run();
  // With no track recorded the disc stays blank. A failed write that did record something goes on,
  // and the disc is then used up and closed although the result is a failure.
  if (testWrite || write.written().empty()) return result;
  m.tracks = write.written();
  m.sessions = 1;
  m.blank = false;
  m.closed = true;
  m.volumeLabel.clear();
  if (session.cdText && result) {
    sim::CdText text{session.artist, session.title, {}};
    for (const auto& t : session.tracks) text.tracks.emplace_back(t.artist, t.title);
    sim::setCdText(m, text);
  }
  return result;
}

// `first` counts from the start of the track, not of the disc, and `out` must have room for
// `count` sectors of the track's sector size.
Result simReadTrackSectors(const fs::path& discFolder, const sim::Medium& medium, int track,
                           std::uint32_t first, std::uint32_t count, char* out) {
  const auto it = std::find_if(medium.tracks.begin(), medium.tracks.end(),
                               [&](const sim::Track& t) { return t.number == track; });
  if (it == medium.tracks.end()) {
    return {Status::ReadFailed, "no track " + std::to_string(track) + " on the disc"};
  }
  // Added in 64 bits, because a large `first` plus `count` could wrap in 32 bits and pass as a
  // small number.
  if (std::uint64_t{first} + count > it->length()) {
    return {Status::ReadFailed, "sectors past the end of track " + std::to_string(track)};
  }
  const std::uint64_t bytes = std::uint64_t{count} * sim::sectorBytes(*it);
  std::fill(out, out + bytes, '\0');  // a short track file reads as zeros
  std::ifstream in(discFolder / sim::trackFileName(track), std::ios::binary);
  if (!in) return {Status::ReadFailed, "track " + std::to_string(track) + " cannot be read"};
  in.seekg(static_cast<std::streamoff>(std::uint64_t{first} * sim::sectorBytes(*it)));
  // A short read is no error here: the bytes it does not reach keep the zeros filled in above.
  // Only a file that cannot be opened fails.
  in.read(out, static_cast<std::streamsize>(bytes));
  return {};
}

}  // namespace burn
