// The answer outbox of the robots manager (see answer_outbox.h).
#include "robots/engine/answer_outbox.h"

#include <QMetaObject>
#include <algorithm>

#include "platform/core/timescale.h"
#include "platform/mailbox/mailbox.h"
#include "platform/mailbox/notify_message.h"

namespace robots {
namespace {

// Answers enter through send or queue, wait in one deque when they must, and leave through
// sendFront and deliver, which posts the mailbox send to the caller's sender thread. The deque
// mixes paced and unpaced answers in order of arrival, and a single-shot timer takes the paced
// ones off it one at a time. The deque and the time of the last paced send belong to the main
// thread; a posted task carries its own copy of the answer and reports back through a queued call.
constexpr const char* kSender = "Autoloader";

std::string sentLine(const std::string& caller, const RecordFields& f) {
  return "Notify Caller: [" + caller + "]; Action: [" + f.action + "]; Device: [" + f.device +
         "]; Result: [" + f.result + "]; Additional Info: [" + f.info + "]\n";
}

std::string notFoundLine(const std::string& caller) { return "Caller: [" + caller + "] not found"; }

}  // namespace

AnswerOutbox::AnswerOutbox(LogSink log, QObject* parent)
    : QObject(parent), log_(std::move(log)), pace_(plat::scaled(300)) {
  tmrSendNotify_.setSingleShot(true);
  connect(&tmrSendNotify_, &QTimer::timeout, this, &AnswerOutbox::tmrSendNotifyTimer);
}

void AnswerOutbox::trace(const std::string& line) { emit traceLine(QString::fromStdString(line)); }

// Unpaced entries count too, so once one answer to a caller is held back, later ones to that
// caller line up behind it.
bool AnswerOutbox::waitingFor(const std::string& caller) const {
  return std::any_of(waiting_.begin(), waiting_.end(),
                     [&](const Waiting& w) { return w.row.caller == caller; });
}

void AnswerOutbox::send(const AnswerRow& row) {
  if (!waitingFor(row.caller)) {
    deliver(row);
    return;
  }
  // The timer needs no start here: the deque already holds an answer, so a tick is due.
  waiting_.push_back({row, false});
  emit pendingChanged();
}

// Queued answers go out one per pace_: an answer queued after a quiet spell
// (the last one left at least pace_ ago) goes at once, so the caller of a
// move waits for no pause; the ones queued behind it keep their spacing.
void AnswerOutbox::queue(AnswerRow row) {
  waiting_.push_back({std::move(row), true});
  emit pendingChanged();
  // The running timer will reach this answer in its turn; a restart would delay the ones ahead of
  // it.
  if (tmrSendNotify_.isActive()) return;
  const auto since = lastPacedSend_ ? std::chrono::steady_clock::now() - *lastPacedSend_
                                    : std::chrono::steady_clock::duration::max();
  // With a pace of 300 ms and the last answer gone 100 ms ago, this waits 200 ms. Rounding up
  // keeps a fraction of a millisecond from shortening the gap. Even a wait of 0 sends from the
  // event loop, not from inside this call.
  tmrSendNotify_.start(since >= pace_
                           ? std::chrono::milliseconds(0)
                           : std::chrono::ceil<std::chrono::milliseconds>(pace_ - since));
}

void AnswerOutbox::tmrSendNotifyTimer() {
  if (waiting_.empty()) return;
  // The first answer, and the answers due at once that only waited for it.
  sendFront();
  // An answer dropped for want of a caller also counts as a paced send and uses up its slot.
  lastPacedSend_ = std::chrono::steady_clock::now();
  while (!waiting_.empty() && !waiting_.front().paced) sendFront();
  emit pendingChanged();
  if (!waiting_.empty()) tmrSendNotify_.start(pace_);
}

void AnswerOutbox::sendFront() {
  // The answer leaves the deque before the hook runs, so pending() no longer lists it by then.
  const Waiting front = std::move(waiting_.front());
  waiting_.pop_front();
  if (front.paced && beforeSend_) beforeSend_(front.row);
  // A queued answer without a caller is dropped unsent.
  if (front.paced && front.row.caller.empty()) return;
  deliver(front.row);
}

void AnswerOutbox::deliver(const AnswerRow& row) {
  if (row.caller.empty()) {
    trace("No szTitle");
    return;
  }
  const RecordFields f = recordFields(row);
  const auto record = plat::makeNotify(kSender, f.device, f.action, f.result, f.info);
  // Built before the post, so a later setLastResultCode does not change the trace line of this
  // answer.
  const std::string done = row.caller + ": " + f.action + "->" + f.result + " [" +
                           std::to_string(lastResultCode_) + "] (0)";
  senders_.post(row.caller, [this, caller = row.caller, f, record, done] {
    const auto sent = plat::mailbox::send(caller, plat::COPYDATA_NOTIFY, plat::packNotify(record));
    if (sent != plat::mailbox::SendResult::Delivered) {
      log_(notFoundLine(caller));
      return;
    }
    log_(sentLine(caller, f));
    // The signal must be emitted on the main thread, and this runs on a sender thread.
    QMetaObject::invokeMethod(
        this, [this, done] { trace(done); }, Qt::QueuedConnection);
  });
}

void AnswerOutbox::refresh(const std::vector<std::string>& callers) {
  for (const std::string& caller : callers) {
    senders_.post(caller, [this, caller] {
      const auto record = plat::makeNotify(kSender, "", "Refresh", "", "");
      const auto sent =
          plat::mailbox::send(caller, plat::COPYDATA_NOTIFY, plat::packNotify(record));
      log_(sent == plat::mailbox::SendResult::Delivered
               ? sentLine(caller, RecordFields{"", "Refresh", "", ""})
               : notFoundLine(caller));
    });
  }
}

void AnswerOutbox::forget(const std::string& caller) { senders_.retire(caller); }

void AnswerOutbox::flush(std::chrono::milliseconds timeout) {
  // Stopped first, because the loop below sends everything without pauses. The time-out bounds
  // only the final drain.
  tmrSendNotify_.stop();
  const bool any = !waiting_.empty();
  while (!waiting_.empty()) sendFront();
  if (any) emit pendingChanged();
  senders_.drain(timeout);
}

std::vector<AnswerRow> AnswerOutbox::pending() const {
  std::vector<AnswerRow> rows;
  for (const Waiting& w : waiting_) rows.push_back(w.row);
  return rows;
}

}  // namespace robots
