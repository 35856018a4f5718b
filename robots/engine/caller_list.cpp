// The robots manager's callers (see caller_list.h).
#include "robots/engine/caller_list.h"

#include <QMetaObject>
#include <algorithm>

#include "platform/core/timescale.h"
#include "platform/mailbox/mailbox.h"

namespace robots {
namespace {

// How long the scan waits for one caller's mailbox to answer.
constexpr std::chrono::milliseconds kProbeTimeout{2000};

}  // namespace

CallerList::CallerList(AnswerOutbox& outbox, LogSink log, QObject* parent)
    : QObject(parent), outbox_(outbox), log_(std::move(log)) {
  tmrScanCallers_.setInterval(plat::scaled(5000));
  tmrScanCallers_.setSingleShot(true);
  connect(&tmrScanCallers_, &QTimer::timeout, this, &CallerList::tmrScanCallersTimer);
  tmrDeviceChanged_.setInterval(plat::scaled(20));
  tmrDeviceChanged_.setSingleShot(true);
  connect(&tmrDeviceChanged_, &QTimer::timeout, this, [this] { outbox_.refresh(callers_); });
}

bool CallerList::add(const std::string& caption) {
  if (std::find(callers_.begin(), callers_.end(), caption) != callers_.end()) return false;
  callers_.push_back(caption);
  log_("Add calling Application: " + caption);
  emit changed();
  return true;
}

void CallerList::startScan() {
  if (scanStarted_ || stopped_) return;
  scanStarted_ = true;
  tmrScanCallers_.start();
}

void CallerList::stop() {
  stopped_ = true;
  tmrScanCallers_.stop();
  tmrDeviceChanged_.stop();
}

void CallerList::refreshSoon() {
  if (!stopped_) tmrDeviceChanged_.start();
}

bool CallerList::markTerminated(const std::string& caption) {
  if (caption.empty() ||
      std::find(terminated_.begin(), terminated_.end(), caption) != terminated_.end()) {
    return false;
  }
  terminated_.push_back(caption);
  return true;
}

void CallerList::tmrScanCallersTimer() {
  // The newest caller is looked at first; one caller goes per scan. A caller
  // is gone only when its mailbox is: one that is alive but does not answer
  // (stopped, or busy) keeps its place and its robots.
  scanner_.post([this, callers = callers_] {
    std::string gone;
    for (auto it = callers.rbegin(); it != callers.rend() && gone.empty(); ++it) {
      if (plat::mailbox::probe(*it, kProbeTimeout) == plat::mailbox::SendResult::NoSuchMailbox) {
        gone = *it;
      }
    }
    QMetaObject::invokeMethod(
        this,
        [this, gone] {
          ++scans_;
          if (!gone.empty()) remove(gone);
          if (!stopped_) tmrScanCallers_.start();
        },
        Qt::QueuedConnection);
  });
}

void CallerList::remove(const std::string& caption) {
  const auto it = std::find(callers_.begin(), callers_.end(), caption);
  if (it == callers_.end()) return;
  callers_.erase(it);
  outbox_.forget(caption);
  emit callerGone(caption);
  log_("Remove calling Application: " + caption);
  emit changed();
}

}  // namespace robots
