// An adding run: files and whole folder trees added to one folder of the
// compilation, on a worker thread, so the window stays responsive however
// large the tree.
//
// The run walks each source (folders recursively, entries in the order the
// file system lists them), fits and checks every name, and sums the totals
// once at its end; it then measures the image size. Refusals are collected
// (a name the file system cannot hold, a clash that cannot be renumbered, a
// character a job file cannot carry, a pipe or device, a link back into a
// folder being added) and the run goes on with the next entry. A source that
// vanished is skipped; a folder that cannot be listed is added empty; under
// ISO 9660 folders below the seventh level are left out silently. Nothing is
// undone: what was added before a refusal or a cancel stays.
//
// While the run works, the compilation is busy and the owner must leave it
// alone; finished() arrives on the owner's thread when it is free again.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "frontends/data/compilation.h"

namespace compilation {

struct AddingSummary {
  std::uint64_t filesAdded = 0;
  std::uint64_t foldersAdded = 0;
  std::vector<RefusedEntry> refused;
  bool cancelled = false;
};

class AddingRun : public QObject {
  Q_OBJECT

 public:
  // `sources` are full paths of files and folders; `target` is the folder of
  // `compilation` they go into.
  AddingRun(Compilation& compilation, Folder* target, QStringList sources,
            QObject* parent = nullptr);
  ~AddingRun() override;  // waits for the worker

  void start();    // on a worker thread
  void runHere();  // on the calling thread, returning when done
  void cancel();   // stops after the entry being added
  bool isRunning() const { return running_.load(); }
  const AddingSummary& summary() const { return summary_; }  // complete after finished()

 signals:
  // The entry being added (its source folder, '/' and its name) and the
  // count of entries added so far; a few times a second at most.
  void progress(const QString& itemGoing, qint64 entriesAdded);
  void finished();

 private:
  void work();
  void endRun();  // on the owner's thread, after work()
  void addSource(const QString& path);
  class Walker;

  Compilation& compilation_;
  Folder* target_;
  QStringList sources_;
  AddingSummary summary_;
  std::thread worker_;
  std::atomic<bool> running_{false};
  std::atomic<bool> cancelled_{false};
};

}  // namespace compilation
