// The tool's record, its sends and the progress sender thread.
#include "tools/common/reporter.h"

#include <unistd.h>

#include "platform/core/files.h"
#include "platform/core/start_port.h"
#include "platform/core/text.h"
#include "platform/mailbox/mailbox.h"
#include "suite/burn_result.h"

namespace tools {

// Keeps one notify record and passes it whole to the caller's mailbox and, once a result file is
// set, to the file beside the job. The sending methods and the progress thread share record_ under
// mutex_ and meet in sendLocked. The progress thread takes mutex_ while holding progressMutex_, so
// code holding mutex_ must not wait for progressMutex_ or for that thread. finish() closes the
// record, and later sends are dropped.
std::atomic<int> Reporter::finalRecords_{0};

int Reporter::finalRecordCount() { return finalRecords_.load(); }

Reporter::Reporter(std::string caller, std::string_view sender, std::string_view device,
                   std::string_view action, Sender send, Finder find)
    : caller_(std::move(caller)), send_(std::move(send)) {
  if (!send_) {
    send_ = [](const std::string& caption, std::uint32_t kind, const std::string& bytes) {
      return plat::mailbox::send(caption, kind, bytes) == plat::mailbox::SendResult::Delivered;
    };
  }
  if (!find) {
    find = [](const std::string& caption) { return plat::mailbox::exists(caption); };
  }
  // The member is searched for because the parameter has been moved from; an empty caption never
  // reaches find.
  callerKnown_ = !caller_.empty() && find(caller_);
  record_ = plat::makeNotify(sender, device, action, "", "");
}

Reporter::~Reporter() {
  stopProgress();
  bool mustEnd = false;
  {
    std::lock_guard lock(mutex_);
    mustEnd = sentAny_ && !finished_;
  }
  // Called after the lock above is released, since finish() takes the same non-recursive mutex.
  if (mustEnd) finish("Error", "System");
}

void Reporter::setAction(std::string_view action) {
  std::lock_guard lock(mutex_);
  plat::copyToField(record_.szAction, action);
}

void Reporter::setDevice(std::string_view device) {
  std::lock_guard lock(mutex_);
  plat::copyToField(record_.szDevice, device);
}

void Reporter::setResultInfo(std::string_view result, std::string_view info) {
  std::lock_guard lock(mutex_);
  plat::copyToField(record_.szResult, result);
  plat::copyToField(record_.szInfo, info);
}

void Reporter::send(std::string_view result, std::string_view info) {
  std::lock_guard lock(mutex_);
  // Checked before the fields are copied, so a late send leaves the final record unchanged for
  // record().
  if (finished_) return;
  plat::copyToField(record_.szResult, result);
  plat::copyToField(record_.szInfo, info);
  sendLocked();
}

void Reporter::sendRecord() {
  std::lock_guard lock(mutex_);
  if (!finished_) sendLocked();
}

void Reporter::keepRecordsBesideJob(const std::string& source, const std::string& target) {
  std::lock_guard lock(mutex_);
  resultFile_ = suite::burnResultFile(source, target);
  // The drive's burner of this job before this one has ended: a temporary
  // of the file it left (killed mid-write) goes.
  if (!resultFile_.empty()) plat::removeUnfinishedWrites(resultFile_);
  suite::BurnResult running;
  // Written from a local value, so record_ keeps its own result and the caller is sent nothing.
  running.pid = static_cast<long>(::getpid());
  running.sender = plat::senderText(record_);
  running.result = "Running";
  if (!resultFile_.empty()) suite::writeBurnResult(resultFile_, running);
}

void Reporter::keepRecordLocked() {
  const std::string result = plat::resultText(record_);
  // Skipping "Progress" leaves the last milestone in the file: after "Start" and "Progress" 50 it
  // still reads "Start".
  if (resultFile_.empty() || result == "Progress") return;
  suite::writeBurnResult(resultFile_, {static_cast<long>(::getpid()), plat::senderText(record_),
                                       plat::actionText(record_), result, plat::infoText(record_)});
}

// Needs mutex_ held. The file is written before the caller is checked, so a job's outcome is kept
// even when no mailbox answers.
void Reporter::sendLocked() {
  keepRecordLocked();
  if (!callerKnown_) return;
  sentAny_ = true;
  send_(caller_, plat::COPYDATA_NOTIFY, plat::packNotify(record_));
}

// Leaves sentAny_ alone, so a text by itself does not make the destructor send a final record.
void Reporter::sendText(std::string_view text) {
  std::lock_guard lock(mutex_);
  if (!callerKnown_ || finished_) return;
  std::string bytes(text);
  bytes.push_back('\0');
  send_(caller_, plat::COPYDATA_ERROR_TEXT, bytes);
}

void Reporter::finish(std::string_view result, std::string_view info) {
  // Must come before mutex_ is taken: the progress thread may be waiting for that mutex, and
  // joining it with the mutex held would deadlock.
  stopProgress();
  std::lock_guard lock(mutex_);
  if (finished_) return;
  plat::copyToField(record_.szResult, result);
  plat::copyToField(record_.szInfo, info);
  sendLocked();
  finished_ = true;
  ++finalRecords_;
}

bool Reporter::finished() const {
  std::lock_guard lock(mutex_);
  return finished_;
}

plat::NotifyMessage Reporter::record() const {
  std::lock_guard lock(mutex_);
  return record_;
}

void Reporter::startProgress(std::chrono::milliseconds interval) {
  if (progress_.joinable() || !callerKnown_) return;
  {
    std::lock_guard lock(progressMutex_);
    progressStop_ = false;
  }
  // A thread the system refuses (after the retries) costs only the
  // "Progress" records: the work and its final record go on.
  progress_ = plat::startThread([this, interval] { progressLoop(interval); }, "progress").thread;
}

void Reporter::stopProgress() {
  {
    std::lock_guard lock(progressMutex_);
    // Set under the lock so the thread cannot miss the wake-up between testing the flag and going
    // to sleep.
    progressStop_ = true;
  }
  progressWake_.notify_all();
  if (progress_.joinable()) progress_.join();
}

void Reporter::resetProgress() {
  std::lock_guard lock(progressMutex_);
  percent_.store(0, std::memory_order_relaxed);
  // Without this a new pass would stay silent until it passed the old mark: after 100, a 20 would
  // not count as a rise.
  lastSentPercent_ = 0;
}

void Reporter::progressLoop(std::chrono::milliseconds interval) {
  std::unique_lock wait(progressMutex_);
  while (!progressStop_) {
    const int now = percent();
    if (now > lastSentPercent_) {
      // Sent with the progress lock held, so a reset between passes never
      // meets a percentage of the pass before it.
      lastSentPercent_ = now;
      std::lock_guard lock(mutex_);
      if (!finished_) {
        plat::copyToField(record_.szResult, "Progress");
        plat::copyToField(record_.szInfo, std::to_string(now));
        sendLocked();
      }
    }
    // Waiting releases progressMutex_, which lets a reset or stop in. Values between two wake-ups
    // are skipped, and one set just before a stop may go unsent.
    progressWake_.wait_for(wait, interval, [this] { return progressStop_; });
  }
}

}  // namespace tools
