// Mailbox caption, relay and routing by kind (see message_router.h).
#include "frame/message_router.h"

#include <QMetaObject>
#include <algorithm>
#include <atomic>
#include <thread>

#include "platform/core/text.h"
#include "platform/core/timescale.h"
#include "suite/day_log.h"
#include "suite/programs.h"

namespace frame {

namespace mb = plat::mailbox;

namespace {

// Received bytes are first relayed to the listeners, then routed by kind into queue_ or to a
// signal, and the owner collects queued messages with takeMessage. The listener list, the states
// and the queue belong to the main thread. Sends run as posted tasks that share only a
// ListenerState with it, and a listener that keeps failing is removed through a call queued back
// to the main thread.
constexpr std::chrono::milliseconds kCloseDrain{2000};

// Runs on the mailbox's listener thread: looks at the bytes only.
bool isTerminateRecord(std::uint32_t kind, std::string_view bytes) {
  // The kind is tested first, so bytes of other kinds are not unpacked as a record.
  return kind == plat::COPYDATA_NOTIFY &&
         plat::actionText(plat::unpackNotifyBounded(bytes)) == "Terminate";
}

}  // namespace

std::optional<mb::Claim> claimCaption(const std::string& caption, bool numbered,
                                      mb::ClaimError* error) {
  if (!numbered) return mb::claim(caption, error);
  mb::ClaimError last;
  // With "Job1" and "Job2" taken, the prefix "Job" ends up claimed as "Job3".
  for (int number = 1; number <= 9999; ++number) {
    auto claimed = mb::claim(caption + std::to_string(number), &last);
    if (claimed) return claimed;
    // Only a taken caption makes the next number worth trying; another failure ends the search at
    // once.
    if (last.reason != mb::ClaimError::Taken) break;
  }
  // Reports the last attempt: the failure that stopped the search, or Taken after 9999 numbers.
  if (error) *error = last;
  return std::nullopt;
}

CaptionParts captionParts(const std::string& caption) {
  CaptionParts parts;
  const std::size_t colon = caption.find(':');
  if (colon != std::string::npos) {
    parts.tail = caption.substr(colon + 1);
    const std::size_t next = parts.tail.find(':');
    // The tail also ends at a second colon: "A:Tandrel1:x" gives "Tandrel1".
    if (next != std::string::npos) parts.tail.resize(next);
  }
  parts.underscored = caption;
  for (char& c : parts.underscored)
    if (c == ' ') c = '_';
  return parts;
}

MessageRouter::MessageRouter(QObject* parent) : QObject(parent) {}

void MessageRouter::start(mb::Claim claim) {
  // Copied before the claim is moved away; addListener compares against it to keep the program
  // from relaying to itself.
  caption_ = claim.caption();
  receiver_ = std::make_unique<mb::Receiver>(
      std::move(claim), mb::SenderCheck{suite::kRobotManagerCaption, isTerminateRecord});
  // With `this` as context, the connection ends with the router and the slot runs in the router's
  // thread.
  connect(receiver_.get(), &mb::Receiver::received, this,
          [this](quint32 kind, const QByteArray& bytes, bool fromRobotsManager) {
            handle(kind, bytes, fromRobotsManager);
          });
}

// Written by the listener's sender thread; `dropped` is also read by the
// main thread, which alone drops a listener.
struct MessageRouter::ListenerState {
  std::atomic<bool> dropped{false};
  int failuresInRow = 0;        // sender thread only
  bool overflowLogged = false;  // main thread only
};

void MessageRouter::addListener(const std::string& caption) {
  if (caption.empty() || caption == caption_) return;
  // A listener dropped by its sender thread but not yet taken off the list
  // starts afresh: its new command lists it again.
  if (const auto it = states_.find(caption); it != states_.end() && it->second->dropped) {
    // The caption is still in listeners_, so the search below finds it and adds no duplicate. The
    // next relay creates a new state with no failures.
    states_.erase(it);
    senders_.retire(caption);
  }
  if (std::find(listeners_.begin(), listeners_.end(), caption) != listeners_.end()) return;
  listeners_.push_back(caption);
}

MessageRouter::~MessageRouter() {
  // What was relayed before the end still goes to the listeners that read;
  // a listener that does not costs at most this wait.
  senders_.drain(kCloseDrain);
  // Tasks still queued test this flag before sending, so they end without a send.
  for (auto& [caption, state] : states_) state->dropped = true;
}

void MessageRouter::relay(std::uint32_t kind, const std::string& bytes) {
  // A failing sender only queues dropListener, so a drop cannot change listeners_ during this
  // loop.
  for (const std::string& listener : listeners_) {
    std::shared_ptr<ListenerState>& state = states_[listener];
    if (!state) state = std::make_shared<ListenerState>();
    if (senders_.waiting(listener) >= kRelayQueueLimit) {
      // Logs once per overflow; the flag is cleared as soon as a record finds room again.
      if (!state->overflowLogged)
        suite::ProgramLog("Relay to [" + listener + "]: it does not keep up; records are left out");
      state->overflowLogged = true;
      continue;
    }
    state->overflowLogged = false;
    // The task holds its own copies and a share of the state, so it stays valid after the listener
    // is erased.
    senders_.post(listener, [this, listener, kind, bytes, state] {
      if (state->dropped) return;
      std::string error;
      const mb::SendResult result =
          mb::send(listener, kind, bytes, mb::defaultSendTimeout(), &error);
      if (result == mb::SendResult::Delivered) {
        state->failuresInRow = 0;
        return;
      }
      // Only an unbroken run counts: two failures, a delivery and a failure leave 1, while a third
      // failure in a row drops the listener. A failed record is not sent again.
      if (++state->failuresInRow < kRelayFailuresToDrop) return;
      state->dropped = true;
      suite::ProgramLog("Listener [" + listener + "] dropped: " +
                        std::to_string(kRelayFailuresToDrop) + " relays in a row failed (" +
                        mb::toString(result) + (error.empty() ? "" : ": " + error) + ")");
      // listeners_ and states_ have no lock, so the removal runs on the main thread; Qt discards
      // the call if the router is destroyed first.
      QMetaObject::invokeMethod(
          this, [this, listener, state] { dropListener(listener, state); }, Qt::QueuedConnection);
    });
  }
}

// Main thread. The listener may have been listed again meanwhile (a new
// "--CALLER" after its drop): only the state that failed goes.
void MessageRouter::dropListener(const std::string& caption,
                                 const std::shared_ptr<ListenerState>& state) {
  const auto it = states_.find(caption);
  if (it == states_.end() || it->second != state) return;
  states_.erase(it);
  senders_.retire(caption);
  std::erase(listeners_, caption);
}

bool MessageRouter::relayed(std::chrono::milliseconds timeout) { return senders_.drain(timeout); }

void MessageRouter::setPrintSettingsSink(std::function<void(const plat::NotifyMessage&)> sink) {
  printSettingsSink_ = std::move(sink);
}

void MessageRouter::takeAcknowledged() {
  // Before start there is no receiver, and the call does nothing.
  if (receiver_) receiver_->deliverPending();
}

std::optional<QueuedMessage> MessageRouter::takeMessage() {
  if (queue_.empty()) return std::nullopt;
  QueuedMessage message = std::move(queue_.front());
  queue_.pop_front();
  return message;
}

void MessageRouter::queueRecord(std::uint32_t kind, const plat::NotifyMessage& record) {
  QueuedMessage message;
  message.kind = kind;
  message.record = record;
  queue_.push_back(std::move(message));
}

void MessageRouter::queueText(std::uint32_t kind, const QByteArray& bytes, bool startTimer) {
  emit captionRefreshed();
  // Up to 7 bytes count as no text; 8 bytes, four UTF-16 units, are the least that is queued.
  if (bytes.size() > 7) {
    QueuedMessage message;
    message.kind = kind;
    std::string text = plat::utf16ToUtf8(
        plat::utf16FromLeBytes(std::string_view(bytes.constData(), std::size_t(bytes.size()))));
    // The carried text ends at its first terminator, if any.
    const std::size_t zero = text.find('\0');
    if (zero != std::string::npos) text.resize(zero);
    message.text = std::move(text);
    queue_.push_back(std::move(message));
    if (startTimer) emit messageQueued();
  } else {
    emit labelFileMissing();
  }
}

void MessageRouter::routeRecord(const plat::NotifyMessage& record, bool fromRobotsManager) {
  // Both the flag and a sink are needed; otherwise the record takes the normal route.
  if (printSettingsWait && printSettingsSink_) {
    printSettingsSink_(record);
    return;
  }
  if (plat::actionText(record) != "Terminate") {
    queueRecord(plat::COPYDATA_NOTIFY, record);
    emit messageQueued();
  } else if (fromRobotsManager) {
    // Queued before the signal, so a directly connected slot already finds the record.
    queueRecord(plat::COPYDATA_NOTIFY, record);
    emit terminateReceived();
  } else {
    suite::ProgramLog("Terminate from [" + plat::senderText(record) +
                      "] ignored: only the robots manager ends this program");
  }
}

void MessageRouter::handle(std::uint32_t kind, const QByteArray& bytes, bool fromRobotsManager) {
  const std::string_view view(bytes.constData(), std::size_t(bytes.size()));
  // Relayed before routing, so listeners also get the kinds that this program only shows or
  // ignores.
  relay(kind, std::string(view));
  if (firstMessage_) {
    // Only the first message pauses the thread; its relay is already posted and can go out
    // meanwhile.
    firstMessage_ = false;
    std::this_thread::sleep_for(plat::scaled(100));
  }
  emit messageArriving(kind, qsizetype(view.size()));

  std::uint32_t shown = kind;
  // The known kinds are tested before the size, so a label-file text of exactly 388 bytes is still
  // read as text.
  if (kind == plat::COPYDATA_NOTIFY) {
    // A record of another size is cut or zero-padded to 388 bytes.
    routeRecord(plat::unpackNotifyBounded(view), fromRobotsManager);
  } else if (kind == plat::COPYDATA_LABEL_FILE || kind == plat::COPYDATA_ARGUMENTS) {
    queueText(kind, bytes, false);
  } else if (kind == plat::COPYDATA_ERROR_TEXT) {
    // shown only
  } else if (view.size() == plat::kNotifyMessageSize) {
    queueRecord(kind, plat::unpackNotifyBounded(view));
    emit messageQueued();
  } else {
    // An unlisted kind of another size is treated as a label file: both the queued message and the
    // monitor show that kind, while messageArriving carried the received one.
    shown = plat::COPYDATA_LABEL_FILE;
    queueText(shown, bytes, true);
  }
  emit monitorText(QString::number(shown));
}

}  // namespace frame
