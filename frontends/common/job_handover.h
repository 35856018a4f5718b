// Handing a written job file to the queue manager, and learning whether it
// took the job.
//
// The queue manager is started with "--CALLER <caption> --SOURCE <job file>":
// a running one receives the text from that start, and the caption makes the
// front end one of its listeners, so its log lines reach the front end. The
// job counts as taken when the queue manager has written the job's state file
// beside the job file (or in the History folder, for a job it ended at
// once). It counts as refused when the queue manager logs a
// refusal of the file, when its start fails or the start could not hand the
// job over (it ends with a non-zero code), or when no state file came within
// the limit. A refused job's file is removed, unless the queue manager wrote
// its state file after all, so it never runs behind the user's back.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <string>

#include "platform/core/process.h"
#include "platform/mailbox/notify_message.h"

namespace frontends {

class JobHandOver : public QObject {
  Q_OBJECT
 public:
  explicit JobHandOver(QObject* parent = nullptr);

  // How long the queue manager has to take the job (real time: a program
  // start takes what it takes, whatever the time scale).
  std::chrono::milliseconds limit{30000};
  plat::ProgramStarter starter = plat::systemStarter();

  // Starts the queue manager `kestrin` for `jobFile`; `caption` is the front
  // end's mailbox caption. Ends with accepted() or refused(), once.
  void start(const std::filesystem::path& kestrin, const std::string& caption,
             const std::filesystem::path& jobFile);
  bool waiting() const { return waiting_; }
  // A record from the queue manager (its "LogInfo" lines tell refusals).
  void queueManagerRecord(const plat::NotifyMessage& record);

  // The state file the queue manager writes beside a job it took.
  static std::filesystem::path stateFileOf(const std::filesystem::path& jobFile);

 signals:
  void accepted();
  // `why`: the queue manager's own line when it gave one.
  void refused(const QString& why);

 private:
  void poll();
  void refuse(const QString& why);

  std::filesystem::path jobFile_;
  std::chrono::steady_clock::time_point deadline_;
  bool taken() const;
  QTimer poll_;
  bool waiting_ = false;
};

}  // namespace frontends
