// A mailbox a test listens on (see listener.h).
#include "tests/support/listener.h"

#include <QObject>
#include <thread>

namespace testenv {

// Turns mailbox messages into a queue that a test takes from. The receiver's signal appends to
// messages_ while the Qt event loop runs; next(), nextRecord() and takeAll() pump that loop
// themselves and then take from the front. A test that merely sleeps therefore sees nothing new.
// The application from qtApp() has to exist before a receiver is made, which the constructor sees
// to.
QCoreApplication& qtApp() {
  if (QCoreApplication* existing = QCoreApplication::instance()) return *existing;
  static int argc = 1;
  static char name[] = "velmora-test";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

void pumpEvents(std::chrono::milliseconds time) {
  qtApp();
  const auto end = std::chrono::steady_clock::now() + time;
  // The body runs at least once: a time of 0 makes one pass over the pending events, without the
  // sleep.
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (time.count() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  } while (std::chrono::steady_clock::now() < end);
}

bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  // Tested before any pumping, so a condition that already holds succeeds even with a limit of 0.
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    pumpEvents(std::chrono::milliseconds(5));
  }
  return true;
}

plat::NotifyMessage Listener::Message::record() const { return plat::unpackNotifyBounded(bytes); }

Listener::Listener(std::string caption) : caption_(std::move(caption)) {
  qtApp();
  auto claim = plat::mailbox::claim(caption_);
  // A failed claim leaves receiver_ null, which claimed() reports and takeAll() checks for.
  if (!claim) return;
  receiver_ = std::make_unique<plat::mailbox::Receiver>(std::move(*claim));
  QObject::connect(receiver_.get(), &plat::mailbox::Receiver::received,
                   [this](quint32 kind, QByteArray bytes) {
                     messages_.push_back({kind, bytes.toStdString()});
                   });
}

Listener::~Listener() = default;

std::optional<Listener::Message> Listener::next(std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (messages_.empty()) {
    // With a timeout of 0 only a message already queued is returned; the event loop does not run.
    if (std::chrono::steady_clock::now() >= end) return std::nullopt;
    pumpEvents(std::chrono::milliseconds(2));
  }
  Message message = std::move(messages_.front());
  messages_.pop_front();
  return message;
}

std::optional<plat::NotifyMessage> Listener::nextRecord(const RecordTest& wanted,
                                                        std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    // The deadline is shared by all rounds. Once it has passed, the wait is clamped to 0, so
    // records already queued are still looked through.
    auto message = next(std::max(left, std::chrono::milliseconds(0)));
    if (!message) return std::nullopt;
    if (message->kind != plat::COPYDATA_NOTIFY) continue;
    const plat::NotifyMessage record = message->record();
    if (!wanted || wanted(record)) return record;
  }
}

std::vector<Listener::Message> Listener::takeAll() {
  // Every acknowledged message is in the mailbox's queue: hand them all out,
  // however long a loaded machine takes (bounded only against a hang).
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (receiver_ && receiver_->pending() > 0 && std::chrono::steady_clock::now() < end)
    pumpEvents(std::chrono::milliseconds(5));
  pumpEvents();
  std::vector<Message> all(std::make_move_iterator(messages_.begin()),
                           std::make_move_iterator(messages_.end()));
  messages_.clear();
  return all;
}

}  // namespace testenv
