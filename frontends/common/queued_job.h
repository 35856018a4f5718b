// What every job-writing front end shares when it hands a job to the queue
// manager: the client id, the page-number rule of merge-field texts, and the
// job file named by date and time in the robot's queue folder.
#pragma once

#include <QDateTime>
#include <QString>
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
// the current time. The name is claimed without ever replacing a file: while
// it is taken (another job of the same second, from this program or another),
// the writer waits a second and names the job anew. Gives up, writing
// nothing, when no name came free for 30 seconds or the folder cannot be
// written.
QueuedJob writeQueuedJob(const std::filesystem::path& robotFolder,
                         const std::vector<jobfile::Line>& lines,
                         const std::function<QDateTime()>& now = &QDateTime::currentDateTime);

}  // namespace frontends
