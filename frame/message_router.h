// The mailbox of a GUI program, without its window: the caption (fixed, or a
// prefix with the first free number), the relay of every received message to
// the listeners, and the routing by kind into the owner's queue of messages.
// The owner learns of queued messages through signals.
//
// Relays never wait on the owner's main thread: each listener has a sender
// thread and a queue of its own (at most kRelayQueueLimit records; a record
// that finds it full is left out for that listener), so a listener that stops
// reading holds up neither the owner nor the other listeners, and each one
// gets its records in the order they were relayed. A listener whose sends
// fail kRelayFailuresToDrop times in a row (gone, stopped, hung) is dropped
// with one log line; its next "--CALLER" lists it again.
//
// A "Terminate" record ends the program only when the robots manager sent
// it: the mailbox checks, while the sender waits for its acknowledgement,
// that the sending process owns the robots manager's caption. A "Terminate"
// from any other program (a relay included) is logged and dropped.
#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/mailbox/caller_senders.h"
#include "platform/mailbox/notify_message.h"
#include "platform/mailbox/receiver.h"

namespace frame {

inline constexpr std::size_t kRelayQueueLimit = 4096;
inline constexpr int kRelayFailuresToDrop = 3;

// One queued message (an item of the owner's message list): a record for
// kind 1000 and other 388-byte kinds, a text for label files and arguments.
struct QueuedMessage {
  std::uint32_t kind = 0;
  std::optional<plat::NotifyMessage> record;
  std::string text;  // UTF-8 form of a UTF-16 text message
};

// Claims the caption: `caption` as it is, or, when numbered, the prefix
// followed by the first number from 1 whose mailbox is free.
std::optional<plat::mailbox::Claim> claimCaption(const std::string& caption, bool numbered,
                                                 plat::mailbox::ClaimError* error = nullptr);

struct CaptionParts {
  std::string tail;         // after the first ':' ("Tandrel1"), empty when none
  std::string underscored;  // blanks turned into '_'
};
CaptionParts captionParts(const std::string& caption);

class MessageRouter : public QObject {
  Q_OBJECT
 public:
  explicit MessageRouter(QObject* parent = nullptr);
  // Gives the listeners at most two seconds for what was relayed; then
  // waits only for the send in progress to each (bounded by the send
  // time-out) and leaves the rest out.
  ~MessageRouter() override;

  // Starts receiving on a claimed caption.
  void start(plat::mailbox::Claim claim);
  const std::string& caption() const { return caption_; }

  // Captions to which every received message and user-log line is relayed.
  // The program's own caption is never added (a relay to oneself would loop).
  void addListener(const std::string& caption);
  const std::vector<std::string>& listeners() const { return listeners_; }
  // Queues bytes for every listener (never the own caption); returns at once.
  void relay(std::uint32_t kind, const std::string& bytes);
  // Waits until what was relayed so far has been sent or left out, at most
  // `timeout`; true when it has.
  bool relayed(std::chrono::milliseconds timeout);

  // The print-settings dialog receives kind-1000 records itself while it waits.
  void setPrintSettingsSink(std::function<void(const plat::NotifyMessage&)> sink);
  bool printSettingsWait = false;

  // The owner's queue, in arrival order.
  std::optional<QueuedMessage> takeMessage();
  // Every message the mailbox already acknowledged to its sender joins the
  // queue at once (a program that ended after its last send has that send
  // queued when its end is seen).
  void takeAcknowledged();
  std::size_t queued() const { return queue_.size(); }

  // Handles one received message (normally called by the receiver);
  // `fromRobotsManager`: its sender owned the robots manager's caption.
  void handle(std::uint32_t kind, const QByteArray& bytes, bool fromRobotsManager = false);

 signals:
  // A message arrived, before it is routed (the queue manager brings its
  // window forward on kind 1002).
  void messageArriving(quint32 kind, qsizetype bytes);
  // A record or text was queued for the owner's message timer (tmrMessage).
  void messageQueued();
  // A label-file message carried no file (tmrOvlabelerNoFileIn).
  void labelFileMissing();
  // The kind shown in lblMonitor.
  void monitorText(QString text);
  // The caption is to be set again on the window (kinds 1001, 1002).
  void captionRefreshed();
  // A "Terminate" record: the robots manager ended.
  void terminateReceived();

 private:
  void queueRecord(std::uint32_t kind, const plat::NotifyMessage& record);
  void routeRecord(const plat::NotifyMessage& record, bool fromRobotsManager);
  void queueText(std::uint32_t kind, const QByteArray& bytes, bool startTimer);

  // How the sends to one listener stand, shared with its sender thread.
  struct ListenerState;
  void dropListener(const std::string& caption, const std::shared_ptr<ListenerState>& state);

  std::string caption_;
  std::unique_ptr<plat::mailbox::Receiver> receiver_;
  std::vector<std::string> listeners_;
  std::map<std::string, std::shared_ptr<ListenerState>> states_;
  std::deque<QueuedMessage> queue_;
  std::function<void(const plat::NotifyMessage&)> printSettingsSink_;
  bool firstMessage_ = true;
  // Last: its threads end before anything they use goes.
  plat::mailbox::CallerSenders senders_;
};

}  // namespace frame
