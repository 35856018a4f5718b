// Receiving the messages of a claimed mailbox (see mailbox.h for the
// mailboxes themselves).
//
// A Receiver (a QObject of the owner's main thread) runs a listener thread
// that accepts, checks and queues messages; the main thread gets them through
// the received() signal, one at a time, in arrival order. Peers of another
// user id and payloads over kMaxPayload are refused; no length field is
// trusted before it is checked. The listener serves every connection on its
// own: it keeps accepting whatever the peers already connected do, and a
// connection that brings no bytes for a read time-out (the send time-out: a
// sender silent that long has given up) is closed, so a peer that connects
// and stays silent never holds up another.
#pragma once

#include <QByteArray>
#include <QObject>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/mailbox/mailbox.h"

namespace plat::mailbox {

// A sender a receiver recognises: for each message that `applies` picks (it
// runs on the listener thread and looks only at the message), the listener
// asks, while the sender still waits for its acknowledgement, whether the
// sending process owns the mailbox `caption`. received() tells the answer.
struct SenderCheck {
  std::string caption;
  std::function<bool(std::uint32_t kind, std::string_view bytes)> applies;
};

// Receives the messages of a claimed mailbox. Create it on the thread whose
// event loop should handle the messages (the main thread).
class Receiver : public QObject {
  Q_OBJECT
 public:
  explicit Receiver(Claim claim, QObject* parent = nullptr);
  Receiver(Claim claim, SenderCheck check, QObject* parent = nullptr);
  ~Receiver() override;

  const std::string& caption() const;
  // Messages received but not yet handed out.
  std::size_t pending() const;
  // From now on every message is refused before it is acknowledged (its
  // sender's send answers Closing at once), while probes are still answered:
  // an owner that closes takes nothing it would not handle. Messages
  // acknowledged before stay pending.
  void stopTaking();
  // The messages refused since stopTaking().
  std::size_t refusedWhileClosing() const;
  // Hands out at once, in arrival order, every message already acknowledged
  // to its sender: an owner that is about to close answers what its senders
  // believe delivered instead of dropping it.
  void deliverPending();

 signals:
  // One message, in arrival order; the next one is handed out only after the
  // slots of this one have returned. `fromCheckedSender` is true when the
  // SenderCheck applied to the message and its sender owned the checked
  // caption when it sent it.
  void received(quint32 kind, QByteArray bytes, bool fromCheckedSender);

 private:
  struct Listener;
  void drain();

  std::unique_ptr<Listener> listener_;
  bool delivering_ = false;
};

}  // namespace plat::mailbox
