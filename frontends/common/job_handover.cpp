// The hand-over of a job file to the queue manager; see job_handover.h.
#include "frontends/common/job_handover.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

namespace frontends {
namespace fs = std::filesystem;

JobHandOver::JobHandOver(QObject* parent) : QObject(parent) {
  poll_.setInterval(50);
  connect(&poll_, &QTimer::timeout, this, &JobHandOver::poll);
}

fs::path JobHandOver::stateFileOf(const fs::path& jobFile) {
  fs::path state = jobFile;
  return state.replace_extension("jif");
}

void JobHandOver::start(const fs::path& kestrin, const std::string& caption,
                        const fs::path& jobFile) {
  jobFile_ = jobFile;
  waiting_ = true;
  deadline_ = std::chrono::steady_clock::now() + limit;
  if (kestrin.empty()) return refuse(QStringLiteral("The queue manager is not installed."));
  QPointer<JobHandOver> self(this);
  // Called on a background thread: the check of `self` happens on the main
  // thread, where the hand-over lives and dies.
  const auto onExit = [self](int code) {
    if (code == 0) return;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self] {
          if (self && self->waiting_)
            self->refuse(QStringLiteral("The running queue manager did not take the job."));
        },
        Qt::QueuedConnection);
  };
  const plat::StartResult started = starter(
      {kestrin, {"--CALLER", caption, "--SOURCE", jobFile.string()}, plat::Show::Normal}, onExit);
  if (!started.started)
    return refuse(QStringLiteral("The queue manager cannot be started: %1")
                      .arg(QString::fromStdString(started.error)));
  poll_.start();
}

void JobHandOver::queueManagerRecord(const plat::NotifyMessage& record) {
  if (!waiting_ || !plat::isLogInfo(record)) return;
  const std::string line = plat::logText(record);
  const bool aboutThisJob = line.find("[" + jobFile_.string() + "]") != std::string::npos;
  const bool refusal = line.find("refused") != std::string::npos ||
                       line.find("failed to open") != std::string::npos ||
                       line.find("not written") != std::string::npos;
  if (aboutThisJob && refusal) refuse(QString::fromStdString(line));
}

bool JobHandOver::taken() const {
  const fs::path state = stateFileOf(jobFile_);
  // A job the queue manager ended at once (aborted, say) has its state file
  // in the History folder beside the robot's queue folder already.
  const fs::path inHistory = jobFile_.parent_path().parent_path() / "History" / state.filename();
  std::error_code ec, historyEc;
  return fs::exists(state, ec) || fs::exists(inHistory, historyEc);
}

void JobHandOver::poll() {
  if (taken()) {
    waiting_ = false;
    poll_.stop();
    emit accepted();
    return;
  }
  if (std::chrono::steady_clock::now() >= deadline_)
    refuse(QStringLiteral("The queue manager did not take the job in time."));
}

void JobHandOver::refuse(const QString& why) {
  waiting_ = false;
  poll_.stop();
  // Taken after all: the queue manager owns the file now.
  if (taken()) {
    emit accepted();
    return;
  }
  std::error_code ec;
  fs::remove(jobFile_, ec);
  emit refused(why);
}

}  // namespace frontends
