// Probing files for the track list on a worker thread; see track_adding.h.
#include "frontends/audio/track_adding.h"

#include <QMetaObject>
#include <chrono>
#include <optional>

#include "frontends/audio/readers/track_probe.h"
#include "platform/core/start_port.h"
#include "suite/audio_decode.h"
#include "suite/audio_job.h"
#include "suite/day_log.h"
#include "suite/wav_file.h"

namespace tracklist {
namespace {

Probed refused(const std::string& why, bool waveFormat = false) {
  Probed p;
  p.refusal = QString::fromStdString(why);
  p.waveFormat = waveFormat;
  return p;
}

}  // namespace

Probed probeFile(const QString& path, const std::function<bool()>& keepGoing) {
  const std::filesystem::path file = path.toStdString();
  const audioreaders::ProbedTrack read = audioreaders::probeTrack(file);
  if (!read.accepted) return refused(read.refusal, read.waveFormat);
  const audiodecode::Probe decoding = audiodecode::probe(file, keepGoing);
  if (!decoding.decodable) return refused(decoding.problem);
  // A drive writes no track shorter than 4 seconds: told now, not at the
  // burn.
  // (A CD audio WAV file's length is exact; a decoded file's is at most
  // what the probe counts.)
  std::uint64_t frames = decoding.cdFrames;
  if (const auto layout = wav::readLayout(file, nullptr, keepGoing);
      layout && wav::cdAudioProblem(*layout).empty())
    frames = wav::cdAudioBytes(*layout) / wav::kCdFrameBytes;
  if (const std::string why = audiojob::shortTrackText(frames); !why.empty()) return refused(why);
  Probed p;
  p.accepted = true;
  p.track = {path, trackText(QString::fromStdU16String(read.artist)),
             trackText(QString::fromStdU16String(read.title)), read.seconds, decoding.cdFrames};
  return p;
}

AddingRun::AddingRun(std::vector<FileToAdd> files, int room, Prober prober, QObject* parent)
    : QObject(parent), files_(std::move(files)), room_(room), prober_(std::move(prober)) {}

AddingRun::~AddingRun() {
  cancel();
  if (worker_.joinable()) worker_.join();
}

// A thread the system refuses (after the retries) does not lose the files:
// they are probed on this thread at its next turn instead.
void AddingRun::start() {
  running_ = true;
  plat::ThreadStart started = plat::startThread([this] { work(); }, "the track adding");
  if (started.started()) {
    worker_ = std::move(started.thread);
    return;
  }
  suite::ProgramLog(started.error + "; the files are probed on the main thread");
  QMetaObject::invokeMethod(
      this, [this] { work(); }, Qt::QueuedConnection);
}

void AddingRun::cancel() { cancelled_ = true; }

void AddingRun::work() {
  using Clock = std::chrono::steady_clock;
  std::optional<Clock::time_point> lastReport;  // none yet: the first goes at once
  const int total = static_cast<int>(files_.size());
  const std::function<bool()> keepGoing = [this] { return !cancelled_.load(); };
  for (int i = 0; i < total; ++i) {
    const FileToAdd& f = files_[std::size_t(i)];
    if (cancelled_) break;
    if (static_cast<int>(accepted_.size()) >= room_) {
      leftOut_.push_back({f.path, QStringLiteral("the list holds 99 tracks, an audio CD's most")});
      continue;
    }
    if (!lastReport || Clock::now() - *lastReport > std::chrono::milliseconds(200)) {
      lastReport = Clock::now();
      QMetaObject::invokeMethod(
          this, [this, i, total, path = f.path] { emit progress(i + 1, total, path); },
          Qt::QueuedConnection);
    }
    Probed p = prober_(f.path, keepGoing);
    if (cancelled_) break;
    if (!p.accepted) {
      leftOut_.push_back({f.path, p.refusal, p.waveFormat});
      continue;
    }
    if (f.texts) {
      p.track.artist = trackText(f.texts->first);
      p.track.title = trackText(f.texts->second);
    }
    accepted_.push_back(std::move(p.track));
  }
  QMetaObject::invokeMethod(
      this,
      [this] {
        running_ = false;
        if (worker_.joinable()) worker_.join();
        emit finished();
      },
      Qt::QueuedConnection);
}

}  // namespace tracklist
