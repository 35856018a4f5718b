// Sundral's disc check, write and verify (see audio_burn.h).
#include "tools/sundral/audio_burn.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "suite/disc_capacity.h"
#include "suite/wav_file.h"
#include "tools/sundral/wav_samples.h"

namespace sundral {

namespace {

// Whether the action value holds `token` among its '/'-separated options
// (compared exactly, with their case).
bool hasToken(const std::string& action, const std::string& token) {
  // The bound is <= so that an empty last piece is looked at too, and the loop still ends:
  // "burn/VERIFY" gives the pieces 0-4 and 5-11, then start becomes 12, past the size of 11.
  for (std::size_t start = 0; start <= action.size();) {
    const std::size_t end = std::min(action.find('/', start), action.size());
    // The whole piece is compared, so "EMULATE" is not found in "EMULATEBURN".
    if (action.compare(start, end - start, token) == 0 && end - start == token.size()) return true;
    start = end + 1;
  }
  return false;
}

// The samples of every track, as checked when the job was read.
std::vector<std::unique_ptr<WavSamples>> trackSamples(const audiojob::AudioJob& job,
                                                      std::string* error) {
  // An empty result means failure to the caller. One unreadable track drops them all, so the
  // samples never get out of step with the job's tracks.
  std::vector<std::unique_ptr<WavSamples>> samples;
  for (const auto& track : job.tracks) {
    const auto layout = wav::readLayout(track.path, error);
    if (!layout) return {};
    samples.push_back(
        std::make_unique<WavSamples>(track.path, layout->dataOffset, wav::cdAudioBytes(*layout)));
  }
  return samples;
}

// Reads every track back and compares it with its samples, the last sector
// padded with silence.
burn::Result verifyTracks(burn::Device& device, std::vector<std::unique_ptr<WavSamples>>& samples,
                          tools::Reporter& reporter) {
  constexpr std::uint32_t kSectors = 27;  // about 64 KB a read
  std::uint64_t total = 0, done = 0;
  // Counts the sectors of the tracks alone, without pauses, because only those are read back.
  for (const auto& s : samples) total += audiojob::sectorsOf(s->size());
  std::vector<char> disc(kSectors * burn::kCdDaSectorBytes), source(disc.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    WavSamples& track = *samples[i];
    // The write has read the samples to their end, so each track starts over here.
    if (burn::Result r = track.rewind(); !r) return r;
    const auto sectors = static_cast<std::uint32_t>(audiojob::sectorsOf(track.size()));
    // `first` counts from the start of the track, not of the disc. A track of 300 sectors takes 11
    // reads of 27 and a last one of 3.
    for (std::uint32_t first = 0; first < sectors; first += kSectors) {
      const std::uint32_t count = std::min(kSectors, sectors - first);
      const std::size_t bytes = std::size_t{count} * burn::kCdDaSectorBytes;
      if (burn::Result r =
              device.readTrackSectors(static_cast<int>(i) + 1, first, count, disc.data());
          !r)
        return r;
      // Cleared before every read: where the samples end inside the last sector, the zeros left
      // here are the silence expected on the disc.
      std::fill(source.begin(), source.end(), '\0');
      std::size_t got = 0, want = bytes;
      while (want > 0) {
        std::size_t n = 0;
        if (burn::Result r = track.read(source.data() + got, want, n); !r) return r;
        if (n == 0) break;  // the padding of the last sector
        got += n;
        want -= n;
      }
      // Only `bytes` are compared, since after a shorter last read the rest of `disc` still holds
      // the sectors before. The sector in the message is the first of the block, so the difference
      // lies there or up to 26 sectors later.
      if (!std::equal(disc.begin(), disc.begin() + static_cast<std::ptrdiff_t>(bytes),
                      source.begin())) {
        return {burn::Status::VerifyFailed, "track " + std::to_string(i + 1) +
                                                " differs from its file near sector " +
                                                std::to_string(first)};
      }
      done += count;
      // The percentage runs over all tracks together, so it does not fall back to 0 at each new
      // one.
      reporter.setPercent(static_cast<int>(done * 100 / std::max<std::uint64_t>(total, 1)));
    }
  }
  return {};
}

}  // namespace

// The empty drive is asked first. Of the two writable CD types only 3 can be erased, so a used one
// gets "Need erase" and a used disc of type 2 "Not blank".
std::optional<std::string> refusal(const tools::DiscRecord& record) {
  if (record.discType == burn::kDiscTypeEmpty) return "No disc";
  const bool writableCd = record.discType == 2 || record.discType == 3;
  if (writableCd && record.blank) return std::nullopt;
  if (writableCd) return record.discType == 3 ? "Need erase" : "Not blank";
  return "Disc\n" + record.discTypeText;
}

// An exact fit is accepted. The detail gives times, not sectors: 1313 sectors on a blank of 1312
// read as 00:18 against 00:17.
std::optional<std::string> doesNotFit(std::uint64_t sectors, std::uint64_t blankSectors) {
  if (sectors <= blankSectors) return std::nullopt;
  return suite::doesNotFitInfo(audiojob::minutesText(sectors) + " of sound, " +
                               audiojob::capacityText(blankSectors) + " on the disc");
}

// The order keeps a blank usable: probe, gate, length, drive and source files are all checked
// before the first writeAudioSession, so a refusal up to there costs no disc. From the write on, a
// failure is answered with the disc's type.
Outcome burnAudio(AudioBurnRun& run) {
  tools::DiscRecord record;
  record.driveText = run.line.target.substr(0, 1) + ":";
  if (!tools::getTestrel(run.library, record, {false, &run.log})) return {false, "Drive"};
  if (auto refused = refusal(record)) {
    run.log.write("Application abort: the disc in " + record.driveText + " (" +
                  record.discTypeText + ") cannot take an audio CD: " + *refused);
    return {false, *refused};
  }
  // A blank that is too short is no bad disc: the next one of its kind is
  // no longer, so the caller ends the job instead of trying more discs.
  const std::uint64_t blankSectors = record.freeSpace / burn::kDataSectorBytes;
  // Free space is told in bytes of data sectors, hence the division by that size. The sector count
  // that results holds for sound as well, though an audio sector carries more bytes.
  if (auto tooLong = doesNotFit(run.sectors, blankSectors)) {
    run.log.write("Application abort: the tracks take " + std::to_string(run.sectors) +
                  " sectors, the blank in " + record.driveText + " holds " +
                  std::to_string(blankSectors));
    return {false, *tooLong};
  }
  const std::string discInfo = "Disc\n" + record.discTypeText;
  burn::Result opened;
  tools::Reporter& reporter = run.reporter;
  auto device = run.library.createDevice(
      record.deviceName,
      [&reporter](int event, std::uint64_t total, std::uint64_t done) {
        // Without a known total there is no percentage, and the test also keeps the division from
        // a zero.
        if (event == burn::kEventWriteProgress && total > 0)
          reporter.setPercent(static_cast<int>(done * 100 / total));
        else if (event == burn::kEventWriteBegin)
          reporter.send("Start", "");
      },
      &opened);
  if (!device) {
    run.log.write("Cannot open drive " + record.driveText + ": " + opened.message());
    return {false, discInfo};
  }
  device->setSpeeds(burn::kMaxSpeed, tools::writeSpeedFor(run.line.speed, tools::DiscClass::CD));

  std::string error;
  auto samples = trackSamples(run.job, &error);
  if (samples.empty()) {
    run.log.write("A track cannot be read any more: " + error);
    return {false, "Source"};
  }
  // The job's length was counted with the same pauses (suite/audio_job.h).
  static_assert(audiojob::kPauseSectors == burn::kPauseSectors);
  // The session holds plain pointers into `samples`, which must therefore stay alive and unchanged
  // until the last write.
  burn::AudioSession session;
  session.cdText = run.job.cdText;
  session.artist = run.job.albumArtist;
  session.title = run.job.albumTitle;
  // Samples and tracks are paired by index, which works because trackSamples keeps the job's
  // order.
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const auto& track = run.job.tracks[i];
    session.tracks.push_back(
        {samples[i].get(), run.job.gapless ? 0u : burn::kPauseSectors, track.artist, track.title});
  }
  const std::string& action = run.line.action;
  // Each option may come from the job or from the action value. EMULATE stops after the test
  // write, EMULATEBURN goes on to the real one, and with both EMULATE wins.
  const bool emulateOnly = run.job.emulate || hasToken(action, "EMULATE");
  const bool emulateFirst = emulateOnly || run.job.emulateBurn || hasToken(action, "EMULATEBURN");
  const bool verify = run.job.verify || hasToken(action, "VERIFY");
  const auto failed = [&](const char* stage, const burn::Result& r) {
    run.log.write(std::string(stage) + " failed on " + record.driveText + ": " + r.message());
    return Outcome{false, discInfo};
  };
  // The same session serves the test write and the real one, as its samples can be rewound.
  if (emulateFirst) {
    reporter.setAction("Emulating");
    if (burn::Result r = device->writeAudioSession(session, true); !r)
      return failed("Emulating", r);
  }
  // Leaves before the verify too: after a test write there is nothing on the disc to read back, so
  // VERIFY has no effect here.
  if (emulateOnly) return {true, discInfo};
  reporter.setAction("Burning");
  if (burn::Result r = device->writeAudioSession(session, false); !r) return failed("Burning", r);
  if (verify) {
    reporter.setAction("Verifying");
    if (burn::Result r = verifyTracks(*device, samples, reporter); !r)
      return failed("Verifying", r);
  }
  return {true, discInfo};
}

}  // namespace sundral
