// Job hand-over helpers; see queued_job.h.
#include "frontends/common/queued_job.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <QSysInfo>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/core/timescale.h"
#include "platform/core/unique_fd.h"

namespace frontends {
namespace {

namespace fs = std::filesystem;

QString userName() {
  // The password database is asked first; the USER variable serves only when it has no entry for
  // the user id.
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_name) {
    return QString::fromLocal8Bit(pw->pw_name);
  }
  return qEnvironmentVariable("USER");
}

// A complete temporary file beside the target, then a hard link to the
// target's name: the link fails when the name exists, so no job is ever
// replaced and no reader ever sees a job half written.
enum class Claim { Written, NameTaken, Failed };
Claim claimName(const fs::path& target, const std::string& bytes, std::string& error) {
  // The temporary file lies in the target's own folder because a hard link cannot cross file
  // systems. mkstemp replaces the X characters in this string, which later names the file to link
  // and remove.
  std::string temp = (target.parent_path() / ".job-XXXXXX").string();
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    error = "cannot write in " + target.parent_path().string() + ": " + std::strerror(errno);
    return Claim::Failed;
  }
  // The data is flushed to disk before the link is made, so the job's name does not appear ahead
  // of its content.
  const bool written = plat::writeAll(fd, bytes) && ::fsync(fd) == 0;
  ::close(fd);
  Claim claim = Claim::Written;
  if (!written) {
    error = "cannot write " + target.string() + ": " + std::strerror(errno);
    claim = Claim::Failed;
  } else if (::link(temp.c_str(), target.c_str()) != 0) {
    // Only an existing name is worth another try; any other link error is final.
    claim = errno == EEXIST ? Claim::NameTaken : Claim::Failed;
    if (claim == Claim::Failed)
      error = "cannot name " + target.string() + ": " + std::strerror(errno);
  }
  ::unlink(temp.c_str());
  return claim;
}

}  // namespace

QString clientId() { return QSysInfo::machineHostName() + u'|' + userName(); }

QString mergeFieldText(const QString& text, bool numbered, int discNumber, int discCount) {
  QString number;
  if (numbered) {
    // Disc 2 of 3 gives "2/3", and a single disc gives just "1".
    number = QString::number(discNumber);
    if (discCount > 1) number += u'/' + QString::number(discCount);
  }
  QString out = text;
  return out.replace(QStringLiteral("|p"), number);
}

fs::path jobFileName(const fs::path& folder, const QDateTime& when) {
  // 18 December 2026, 00:25:05 gives "261218_002505.ovj"; two jobs of the same second therefore
  // want the same name.
  const QString name = when.toString(QStringLiteral("yyMMdd_HHmmss")) + QStringLiteral(".ovj");
  return folder / name.toStdString();
}

QueuedJobWriter::QueuedJobWriter(QObject* parent) : QObject(parent) {
  retry_.setSingleShot(true);
  retry_.setInterval(plat::scaledMs(1000));
  connect(&retry_, &QTimer::timeout, this, &QueuedJobWriter::tryName);
}

void QueuedJobWriter::start(const fs::path& robotFolder, std::vector<jobfile::Line> lines) {
  folder_ = robotFolder;
  bytes_ = jobfile::encode(lines);
  // The steady clock keeps the deadline independent of changes to the system time, which the file
  // name follows.
  giveUp_ = std::chrono::steady_clock::now() + giveUpAfter;
  // Set before tryName, which may finish and clear it before start returns.
  busy_ = true;
  std::error_code ec;
  fs::create_directories(folder_, ec);
  tryName();
}

void QueuedJobWriter::tryName() {
  QueuedJob job;
  job.path = jobFileName(folder_, now());
  const Claim claim = claimName(job.path, bytes_, job.error);
  if (claim == Claim::NameTaken) {
    if (std::chrono::steady_clock::now() < giveUp_) return retry_.start();
    // claimName leaves the error empty for a taken name, so the text is supplied here once the
    // deadline has passed.
    job.error = "no free job file name in " + folder_.string();
  }
  job.ok = claim == Claim::Written;
  // Cleared before the signal, so a receiver already sees the writer as free and may start the
  // next job.
  busy_ = false;
  emit finished(job);
}

}  // namespace frontends
