// What every job-writing front end shares when it hands a job to the queue
// manager: the client id, the page-number rule of merge-field texts, and the
// job file named by date and time in the robot's queue folder.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "suite/jobfile.h"

namespace frontends {

// The computer's name, '|' and the user's name.
QString clientId();

// A merge-field text with every "|p" replaced by the disc number (the data
// disc: `discNumber`, and "/" and the count when there are several discs) or
// dropped (`numbered` false: every other job writer).
QString mergeFieldText(const QString& text, bool numbered, int discNumber = 1, int discCount = 1);

// "<folder>/yymmdd_hhmmss.ovj" for the local time `when`.
std::filesystem::path jobFileName(const std::filesystem::path& folder, const QDateTime& when);

struct QueuedJob {
  bool ok = false;
  std::filesystem::path path;
  std::string error;
};

// Writes the job into `robotFolder` (created when missing) under the name of
// the current time, without ever holding the main thread: the name is
// claimed without ever replacing a file, and while it is taken (another job
// of the same second, from this program or another) the writer tries again
// a second later, from the event loop, naming the job anew. It gives up,
// writing nothing, when no name came free within giveUpAfter or the folder
// cannot be written.
class QueuedJobWriter : public QObject {
  Q_OBJECT
 public:
  explicit QueuedJobWriter(QObject* parent = nullptr);

  std::function<QDateTime()> now = &QDateTime::currentDateTime;
  std::chrono::milliseconds giveUpAfter{30000};  // real time

  // finished() follows once, at once when the first name is free.
  void start(const std::filesystem::path& robotFolder, std::vector<jobfile::Line> lines);
  bool busy() const { return busy_; }

 signals:
  void finished(const frontends::QueuedJob& job);

 private:
  void tryName();

  std::filesystem::path folder_;
  std::string bytes_;
  std::chrono::steady_clock::time_point giveUp_;
  QTimer retry_;
  bool busy_ = false;
};

}  // namespace frontends
