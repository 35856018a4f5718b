// Audio job preparation, before an audio job loads its first disc. For a
// "Burn Audio" job every track that is not yet CD audio is made so beside
// the job file, into "tmp~" WAV files the audio burner reads as they are: an
// MP3, a WMA, a mono WAV or a WAV of another format is decoded (the suite's
// one decoding, suite/audio_decode.h: a mono track lies unchanged on both
// channels), and a CD audio WAV whose RIFF header is followed by chunks
// before "fmt " or "data" is copied without them. The job file is rewritten
// (atomically, by the job file codec) to point at the copies, and then the
// tracks are checked as the burner takes them: a job an audio CD cannot
// carry (a track that cannot be decoded, a '|' in a name, more than 80
// minutes with the pauses, CD-Text it cannot hold) ends Aborted with the
// reason before any disc moves, and its copies go. "Copy Audio CD" jobs,
// whose tracks Grevik grabbed as CD audio, are checked only. The work runs
// off the main thread; its end comes back to it. At the end of the job only
// the copies are deleted.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <system_error>

#include "platform/core/files.h"
#include "platform/core/text.h"
#include "queue/engine/job_engine.h"
#include "suite/audio_decode.h"
#include "suite/audio_job.h"
#include "suite/jobfile.h"
#include "suite/wav_file.h"

namespace kestrin {

namespace fs = std::filesystem;

namespace {

void putLe32(char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::uint32_t le32(const char* p) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
  return v;
}

// Copies `source` up to `end` without its `skipped` bytes after the 12-byte
// header, in blocks of 64 KB: the RIFF size is lowered by them, and set to
// the copy's own when it ends short of the file (a file padded after its
// sound keeps its padding to itself). False on any failure or when
// `keepGoing` says to stop (the partial copy is removed).
bool copyWithout(const fs::path& source, const fs::path& target, std::uint64_t skipped,
                 std::uint64_t end, const std::function<bool()>& keepGoing) {
  std::ifstream in(source, std::ios::binary);
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  char header[12];
  bool ok = in && out && end >= 12 + skipped && in.read(header, 12);
  if (ok) {
    const std::uint64_t riff = le32(header + 4);
    const std::uint64_t copied = end - skipped - 8;
    putLe32(header + 4, static_cast<std::uint32_t>(
                            riff >= skipped ? std::min(riff - skipped, copied) : copied));
    out.write(header, 12);
    in.seekg(static_cast<std::streamoff>(12 + skipped));
    std::vector<char> block(64 * 1024);
    std::uint64_t left = end - 12 - skipped;
    while (ok && left > 0) {
      if (keepGoing && !keepGoing()) ok = false;
      const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(left, block.size()));
      ok = ok && static_cast<bool>(in.read(block.data(), static_cast<std::streamsize>(n)));
      if (ok) out.write(block.data(), static_cast<std::streamsize>(n));
      left -= n;
    }
    ok = ok && static_cast<bool>(out.flush());
  }
  if (!ok) {
    std::error_code ec;
    out.close();
    fs::remove(target, ec);
  }
  return ok;
}

// What one track of a "Burn Audio" job needs before it goes on the disc,
// known from its header or its packets before anything is written.
struct TrackPlan {
  enum class Work { Keep, Copy, Decode };
  std::size_t line = 0;  // its AUDIOPATH line
  fs::path source;
  std::string name;  // "track 2 (/music/b.mp3)"
  Work work = Work::Keep;
  std::uint64_t leadingBytes = 0, copyEnd = 0;  // Copy
  std::uint64_t cdFrames = 0;                   // at most, for Decode
  std::uint64_t bytes = 0;                      // the copy's size (at most)
};

std::string megabytesOf(std::uint64_t bytes) {
  return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MB";
}

}  // namespace

AudioPreparation PrepareAudioJob(const fs::path& jobFile, bool normalize, const std::string& stamp,
                                 const PreparationHooks& hooks) {
  const std::function<bool()>& keepGoing = hooks.keepGoing;
  AudioPreparation prep;
  std::string error;
  auto lines = jobfile::load(jobFile, &error);
  if (!lines) {
    prep.problem = "the job file cannot be read: " + error;
    return prep;
  }
  const auto job = audiojob::audioJobOf(*lines, &error);
  if (!job) {
    prep.problem = error;
    return prep;
  }
  const auto stopped = [&] {
    if (!keepGoing || keepGoing()) return false;
    prep.stopped = true;
    prep.problem = "its preparation was stopped";
    return true;
  };
  if (!normalize || job->tracks.size() > audiojob::kMaxTracks) {
    prep.problem = audiojob::burnProblem(*job, &prep.sectors, keepGoing);
    stopped();
    return prep;
  }

  // Every track's length first (headers and packets only), then the room
  // the copies take: a job that cannot go on a CD, or does not fit the
  // disk, writes nothing.
  std::vector<TrackPlan> plans;
  std::vector<std::uint64_t> frames;
  std::vector<std::string> names;
  std::uint64_t bytesNeeded = 0;
  for (std::size_t i = 0; i < lines->size(); ++i) {
    const jobfile::Line& line = (*lines)[i];
    if (line.key != "AUDIOPATH") continue;
    TrackPlan plan;
    plan.line = i;
    plan.source = line.value.substr(0, line.value.find('|'));
    plan.name = "track " + std::to_string(plans.size() + 1) + " (" + plan.source.string() + ")";
    const auto layout = wav::readLayout(plan.source, nullptr, keepGoing);
    if (stopped()) return prep;
    if (layout && wav::cdAudioProblem(*layout).empty()) {
      plan.cdFrames = wav::cdAudioBytes(*layout) / wav::kCdFrameBytes;
      if (layout->leadingBytes > 0) {
        plan.work = TrackPlan::Work::Copy;
        plan.leadingBytes = layout->leadingBytes;
        plan.copyEnd = layout->chunksEnd;
        plan.bytes = layout->chunksEnd - layout->leadingBytes;
      }
    } else {
      const audiodecode::Probe probe = audiodecode::probe(plan.source, keepGoing);
      if (stopped()) return prep;
      if (!probe.decodable) {
        prep.problem = plan.name + " cannot be decoded: " + probe.problem;
        return prep;
      }
      plan.work = TrackPlan::Work::Decode;
      plan.cdFrames = probe.cdFrames;
      plan.bytes = 44 + probe.cdFrames * wav::kCdFrameBytes;
    }
    bytesNeeded += plan.bytes;
    frames.push_back(plan.cdFrames);
    names.push_back(plan.source.string());
    plans.push_back(std::move(plan));
  }
  if (std::string why = audiojob::lengthProblem(frames, job->gapless, names); !why.empty()) {
    prep.problem = std::move(why);
    return prep;
  }
  if (bytesNeeded > 0) {
    const fs::path folder = jobFile.parent_path();
    const auto free = hooks.freeSpace ? hooks.freeSpace(folder) : plat::freeSpace(folder);
    if (free && *free < bytesNeeded + kAudioCopyReserve) {
      prep.problem = "the tracks need " + megabytesOf(bytesNeeded + kAudioCopyReserve) +
                     " of disk space beside the job file, " + megabytesOf(*free) + " are free";
      return prep;
    }
  }

  int copied = 0;
  bool changed = false;
  for (std::size_t n = 0; n < plans.size(); ++n) {
    const TrackPlan& plan = plans[n];
    if (plan.work == TrackPlan::Work::Keep) continue;
    if (stopped()) break;
    const std::string track = std::to_string(n + 1);
    const fs::path temp =
        jobFile.parent_path() / ("tmp~" + std::to_string(++copied) + "_" + stamp + ".wav");
    if (plan.work == TrackPlan::Work::Copy) {
      prep.lines.push_back("Refomating audio track # " + track);
      if (!copyWithout(plan.source, temp, plan.leadingBytes, plan.copyEnd, keepGoing)) {
        if (stopped()) break;
        prep.problem = plan.name + " cannot be copied without its leading chunks";
        break;
      }
    } else {
      prep.lines.push_back("Decoding audio track # " + track);
      const audiodecode::Decoded decoded = audiodecode::decodeToCdWav(plan.source, temp, keepGoing);
      if (!decoded.ok) {
        if (stopped()) break;
        prep.problem = plan.name + " cannot be decoded: " + decoded.error;
        break;
      }
    }
    prep.copies.push_back(temp);
    jobfile::Line& line = (*lines)[plan.line];
    const std::size_t bar = line.value.find('|');
    line.value = temp.string() + (bar == std::string::npos ? "" : line.value.substr(bar));
    changed = true;
  }
  if (prep.problem.empty() && changed) prep.jobLines = *lines;
  if (prep.problem.empty()) {
    // The copies as the burner reads them: the exact length, by the same
    // rule as the one counted above.
    const auto prepared = audiojob::audioJobOf(*lines, &error);
    prep.problem = prepared ? audiojob::burnProblem(*prepared, &prep.sectors, keepGoing) : error;
    stopped();
  }
  if (!prep.problem.empty()) {
    // Nothing of a job that cannot be burned stays behind.
    std::error_code ec;
    for (const auto& copy : prep.copies) fs::remove(copy, ec);
  }
  return prep;
}

bool SavePreparedJob(const fs::path& jobFile, const AudioPreparation& prep, std::string* error) {
  if (prep.copies.empty() || prep.jobLines.empty()) return true;
  return jobfile::save(jobFile, prep.jobLines, error);
}

void JobEngine::prepareAudioJob(Job& job) {
  const std::uint64_t serial = job.serial;
  const fs::path jobFile = job.rec.szJobFile;
  const bool normalize = std::string(job.rec.szJobType) == "Burn Audio";
  std::string stamp = jobTimeStamp();
  stamp.erase(8, 1);  // the job time without its '_'
  ports_.userLog(plat::format("[%s] Preparing the audio tracks of %s", ports_.caption().c_str(),
                              job.rec.szJobTitle));
  auto prep = std::make_shared<AudioPreparation>();
  // Set when the job is canceled or ends, or the engine closes: a long
  // decode stops between blocks instead of filling the disk for nothing.
  auto stop = std::make_shared<std::atomic<bool>>(false);
  preparationStops_[serial] = stop;
  job.preparing = true;
  inBackground(
      [prep, jobFile, normalize, stamp, stop] {
        *prep = PrepareAudioJob(jobFile, normalize, stamp, {[stop] { return !stop->load(); }, {}});
        return 0;
      },
      [this, prep, serial, jobFile, title = std::string(job.rec.szJobTitle)](int) {
        preparationStops_.erase(serial);
        Job* job = queues_.findJobBySerial(serial);
        if (job) job->preparing = false;
        const bool ended = job && (job->rec.status() == JobStatus::Canceling ||
                                   job->rec.status() == JobStatus::Aborted);
        std::string error;
        if (!job || ended) {
          // The job ended or went while its files were made: its copies go,
          // and its job file is left as it is (gone with the job, or read by
          // the job's end as it was).
          std::error_code ec;
          for (const auto& copy : prep->copies) fs::remove(copy, ec);
          ports_.diagLog(
              plat::format("The audio tracks of job [%s] were ready after it ended: %zu "
                           "copies removed",
                           title.c_str(), prep->copies.size()));
          if (job) LoadNextDisc(*job);  // it leaves the robot
          return;
        }
        if (prep->problem.empty() && !SavePreparedJob(jobFile, *prep, &error))
          prep->problem = "the job file cannot be rewritten: " + error;
        for (const auto& line : prep->lines) {
          ports_.diagLog(line);
          ports_.userLog(line);
        }
        if (!prep->problem.empty()) {
          std::error_code ec;
          for (const auto& copy : prep->copies) fs::remove(copy, ec);
          abortJob(*job, "its audio tracks cannot go on a CD: " + prep->problem);
          return;
        }
        job->audioSectors = prep->sectors;
        job->audioBlankHolds = false;
        bindAndLoad(*job);
      });
}

std::vector<std::string> DeleteTempAudio(const fs::path& jobFile) {
  std::vector<std::string> log;
  const auto lines = jobfile::load(jobFile);
  if (!lines) return log;
  for (const auto& line : *lines) {
    if (line.key != "AUDIOPATH") continue;
    const fs::path wav = line.value.substr(0, line.value.find('|'));
    // Only the copies this preparation made beside the job file.
    if (wav.filename().string().rfind("tmp~", 0) != 0 || wav.parent_path() != jobFile.parent_path())
      continue;
    log.push_back("Deleting temp file " + wav.string());
    std::error_code ec;
    fs::remove(wav, ec);
  }
  return log;
}

}  // namespace kestrin
