// The answer outbox of the robots manager (see answer_outbox.h).
#include "robots/engine/answer_outbox.h"

#include <QMetaObject>

#include "platform/core/timescale.h"
#include "platform/mailbox/mailbox.h"
#include "platform/mailbox/notify_message.h"

namespace robots {
namespace {

constexpr const char* kSender = "Autoloader";

std::string sentLine(const std::string& caller, const RecordFields& f) {
  return "Notify Caller: [" + caller + "]; Action: [" + f.action + "]; Device: [" + f.device +
         "]; Result: [" + f.result + "]; Additional Info: [" + f.info + "]\n";
}

std::string notFoundLine(const std::string& caller) { return "Caller: [" + caller + "] not found"; }

}  // namespace

AnswerOutbox::AnswerOutbox(LogSink log, QObject* parent) : QObject(parent), log_(std::move(log)) {
  tmrSendNotify_.setInterval(plat::scaled(300));
  tmrSendNotify_.setSingleShot(true);
  connect(&tmrSendNotify_, &QTimer::timeout, this, &AnswerOutbox::tmrSendNotifyTimer);
}

void AnswerOutbox::trace(const std::string& line) { emit traceLine(QString::fromStdString(line)); }

void AnswerOutbox::send(const AnswerRow& row) {
  if (row.caller.empty()) {
    trace("No szTitle");
    return;
  }
  const RecordFields f = recordFields(row);
  const auto record = plat::makeNotify(kSender, f.device, f.action, f.result, f.info);
  const std::string done = row.caller + ": " + f.action + "->" + f.result + " [" +
                           std::to_string(lastResultCode_) + "] (0)";
  sender_.post([this, caller = row.caller, f, record, done] {
    const auto sent = plat::mailbox::send(caller, plat::COPYDATA_NOTIFY, plat::packNotify(record));
    if (sent != plat::mailbox::SendResult::Delivered) {
      log_(notFoundLine(caller));
      return;
    }
    log_(sentLine(caller, f));
    QMetaObject::invokeMethod(
        this, [this, done] { trace(done); }, Qt::QueuedConnection);
  });
}

void AnswerOutbox::queue(AnswerRow row) {
  pending_.push_back(std::move(row));
  emit pendingChanged();
  if (!tmrSendNotify_.isActive()) tmrSendNotify_.start();
}

void AnswerOutbox::tmrSendNotifyTimer() {
  if (bSending_ || pending_.empty()) return;
  bSending_ = true;
  const AnswerRow row = pending_.front();
  pending_.pop_front();
  if (beforeSend_) beforeSend_(row);
  if (!row.caller.empty()) send(row);
  bSending_ = false;
  emit pendingChanged();
  if (!pending_.empty()) tmrSendNotify_.start();
}

void AnswerOutbox::refresh(const std::vector<std::string>& callers) {
  for (const std::string& caller : callers) {
    sender_.post([this, caller] {
      const auto record = plat::makeNotify(kSender, "", "Refresh", "", "");
      const auto sent =
          plat::mailbox::send(caller, plat::COPYDATA_NOTIFY, plat::packNotify(record));
      log_(sent == plat::mailbox::SendResult::Delivered
               ? sentLine(caller, RecordFields{"", "Refresh", "", ""})
               : notFoundLine(caller));
    });
  }
}

void AnswerOutbox::post(std::function<void()> job) { sender_.post(std::move(job)); }

void AnswerOutbox::drain(std::chrono::milliseconds timeout) { sender_.drain(timeout); }

}  // namespace robots
