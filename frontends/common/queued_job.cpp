// Job hand-over helpers; see queued_job.h.
#include "frontends/common/queued_job.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <QSysInfo>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/core/timescale.h"

namespace frontends {
namespace {

namespace fs = std::filesystem;

QString userName() {
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_name) {
    return QString::fromLocal8Bit(pw->pw_name);
  }
  return qEnvironmentVariable("USER");
}

bool writeAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return ::fsync(fd) == 0;
}

// A complete temporary file beside the target, then a hard link to the
// target's name: the link fails when the name exists, so no job is ever
// replaced and no reader ever sees a job half written.
enum class Claim { Written, NameTaken, Failed };
Claim claimName(const fs::path& target, const std::string& bytes, std::string& error) {
  std::string temp = (target.parent_path() / ".job-XXXXXX").string();
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    error = "cannot write in " + target.parent_path().string() + ": " + std::strerror(errno);
    return Claim::Failed;
  }
  const bool written = writeAll(fd, bytes);
  ::close(fd);
  Claim claim = Claim::Written;
  if (!written) {
    error = "cannot write " + target.string() + ": " + std::strerror(errno);
    claim = Claim::Failed;
  } else if (::link(temp.c_str(), target.c_str()) != 0) {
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
    number = QString::number(discNumber);
    if (discCount > 1) number += u'/' + QString::number(discCount);
  }
  QString out = text;
  return out.replace(QStringLiteral("|p"), number);
}

fs::path jobFileName(const fs::path& folder, const QDateTime& when) {
  const QString name = when.toString(QStringLiteral("yyMMdd_HHmmss")) + QStringLiteral(".ovj");
  return folder / name.toStdString();
}

QueuedJob writeQueuedJob(const fs::path& robotFolder, const std::vector<jobfile::Line>& lines,
                         const std::function<QDateTime()>& now) {
  QueuedJob job;
  std::error_code ec;
  fs::create_directories(robotFolder, ec);
  const std::string bytes = jobfile::encode(lines);
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    job.path = jobFileName(robotFolder, now());
    switch (claimName(job.path, bytes, job.error)) {
      case Claim::Written:
        job.ok = true;
        return job;
      case Claim::Failed:
        return job;
      case Claim::NameTaken:
        break;
    }
    if (std::chrono::steady_clock::now() >= giveUp) {
      job.error = "no free job file name in " + robotFolder.string();
      return job;
    }
    std::this_thread::sleep_for(plat::scaled(1000));
  }
}

}  // namespace frontends
