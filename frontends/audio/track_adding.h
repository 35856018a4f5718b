// Adding audio files to the track list: each file is probed on a worker
// thread, in the order given (the readers for its length and texts, the
// suite's decoding for whether it can go on a CD at all and how long it
// will be there), so the window stays responsive however many files are
// dropped; the owner inserts the accepted ones when the run has finished and
// shows one message naming each file left out and why.
//
// A run takes at most `room` files (the places left of 99); the files after
// those are left out unprobed, because the list is full.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "frontends/audio/track_list.h"

namespace tracklist {

// What probing one file made of it.
struct Probed {
  bool accepted = false;
  Track track;
  QString refusal;          // why it was left out
  bool waveFormat = false;  // a WAVE file of a format the list does not take
};
// `keepGoing` turns false when the run is cancelled (its window closes): a
// probe asks it all along and ends at once.
using Prober = std::function<Probed(const QString& path, const std::function<bool()>& keepGoing)>;
// The probe of the program: the readers, then the decoding check.
Probed probeFile(const QString& path, const std::function<bool()>& keepGoing = {});

// A file to add; a track read from a job keeps the job's artist and title
// instead of the tags'.
struct FileToAdd {
  QString path;
  std::optional<std::pair<QString, QString>> texts;  // artist, title
};

struct LeftOut {
  QString file;
  QString why;
  bool waveFormat = false;
};

class AddingRun : public QObject {
  Q_OBJECT
 public:
  AddingRun(std::vector<FileToAdd> files, int room, Prober prober, QObject* parent = nullptr);
  ~AddingRun() override;  // stops the probe under way and waits for the worker

  void start();
  void cancel();
  bool running() const { return running_.load(); }
  // Complete once finished() arrived.
  const std::vector<Track>& accepted() const { return accepted_; }
  const std::vector<LeftOut>& leftOut() const { return leftOut_; }

 signals:
  // The file being probed (from 1), a few times a second at most.
  void progress(int number, int total, const QString& file);
  // On the thread the run was made on.
  void finished();

 private:
  void work();

  std::vector<FileToAdd> files_;
  int room_;
  Prober prober_;
  std::vector<Track> accepted_;
  std::vector<LeftOut> leftOut_;
  std::thread worker_;
  std::atomic<bool> running_{false};
  std::atomic<bool> cancelled_{false};
};

}  // namespace tracklist
