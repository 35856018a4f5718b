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
#include <memory>
#include <system_error>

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

// Copies `source` without its `skipped` bytes after the 12-byte header, the
// RIFF size lowered by them, in blocks of 64 KB; false on any failure (the
// partial copy is removed).
bool copyWithout(const fs::path& source, const fs::path& target, std::uint64_t skipped,
                 std::uint64_t fileSize) {
  std::ifstream in(source, std::ios::binary);
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  char header[12];
  bool ok = in && out && in.read(header, 12);
  if (ok) {
    putLe32(header + 4, static_cast<std::uint32_t>(le32(header + 4) - skipped));
    out.write(header, 12);
    in.seekg(static_cast<std::streamoff>(12 + skipped));
    std::vector<char> block(64 * 1024);
    std::uint64_t left = fileSize - 12 - skipped;
    while (ok && left > 0) {
      const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(left, block.size()));
      ok = static_cast<bool>(in.read(block.data(), static_cast<std::streamsize>(n)));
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

}  // namespace

AudioPreparation PrepareAudioJob(const fs::path& jobFile, bool normalize, const std::string& stamp,
                                 const std::function<bool()>& keepGoing) {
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
  if (!normalize || job->tracks.size() > audiojob::kMaxTracks) {
    prep.problem = audiojob::burnProblem(*job);
    return prep;
  }

  int track = 0, copied = 0;
  bool changed = false;
  for (auto& line : *lines) {
    if (line.key != "AUDIOPATH") continue;
    ++track;
    const std::size_t bar = line.value.find('|');
    const fs::path source = line.value.substr(0, bar);
    const auto layout = wav::readLayout(source);
    const bool cdAudio = layout && wav::cdAudioProblem(*layout).empty();
    if (cdAudio && layout->leadingBytes == 0) continue;
    const fs::path temp =
        jobFile.parent_path() / ("tmp~" + std::to_string(++copied) + "_" + stamp + ".wav");
    const std::string name = "track " + std::to_string(track) + " (" + source.string() + ")";
    if (cdAudio) {
      prep.lines.push_back("Refomating audio track # " + std::to_string(track));
      if (!copyWithout(source, temp, layout->leadingBytes, layout->fileSize)) {
        prep.problem = name + " cannot be copied without its leading chunks";
        break;
      }
    } else {
      prep.lines.push_back("Decoding audio track # " + std::to_string(track));
      const audiodecode::Decoded decoded = audiodecode::decodeToCdWav(source, temp, keepGoing);
      if (!decoded.ok) {
        prep.problem = name + " cannot be decoded: " + decoded.error;
        break;
      }
    }
    prep.copies.push_back(temp);
    line.value = temp.string() + (bar == std::string::npos ? "" : line.value.substr(bar));
    changed = true;
  }
  if (prep.problem.empty() && changed) prep.jobLines = *lines;
  if (prep.problem.empty()) {
    const auto prepared = audiojob::audioJobOf(*lines, &error);
    prep.problem = prepared ? audiojob::burnProblem(*prepared) : error;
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
  job.preparing = true;
  inBackground(
      [prep, jobFile, normalize, stamp, stopping = stopping_] {
        *prep = PrepareAudioJob(jobFile, normalize, stamp, [stopping] { return !*stopping; });
        return 0;
      },
      [this, prep, serial, jobFile, title = std::string(job.rec.szJobTitle)](int) {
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
          ports_.diagLog(plat::format("The audio tracks of job [%s] were ready after it ended: %zu "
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
