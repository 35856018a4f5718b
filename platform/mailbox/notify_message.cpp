// Packing, unpacking and filling of the 388-byte status record.
#include "platform/mailbox/notify_message.h"

#include <algorithm>
#include <cstring>

#include "platform/core/text.h"

namespace plat {
namespace {

// Field offsets on the wire; the record is always handled through these, so
// the in-memory layout of the struct never matters.
constexpr std::size_t kSenderAt = 0;
constexpr std::size_t kDeviceAt = 32;
constexpr std::size_t kActionAt = 64;
constexpr std::size_t kResultAt = 96;
// szInfo's 260 bytes from here end at 388, the whole record.
constexpr std::size_t kInfoAt = 128;

// N comes from the array type, so the full field is copied, padding included. `out` must already
// have its full size, because memcpy doesn't grow it.
template <std::size_t N>
void putField(std::string& out, std::size_t at, const char (&field)[N]) {
  std::memcpy(out.data() + at, field, N);
}

template <std::size_t N>
void takeField(char (&field)[N], const char* wire, std::size_t at) {
  std::memcpy(field, wire + at, N);
}

// Terminates every field; in a "LogInfo" record szResult and szInfo are one
// text, so only its end is terminated.
void terminate(NotifyMessage& m) {
  m.szSender[sizeof m.szSender - 1] = '\0';
  m.szDevice[sizeof m.szDevice - 1] = '\0';
  m.szAction[sizeof m.szAction - 1] = '\0';
  // Runs after szAction is terminated, since isLogInfo reads that field. In a log record byte 31
  // of szResult is ordinary text, and a zero there would cut the text to 31 bytes.
  if (!isLogInfo(m)) m.szResult[sizeof m.szResult - 1] = '\0';
  m.szInfo[sizeof m.szInfo - 1] = '\0';
}

// Reads all 388 bytes with no size check, so each caller must first make sure that many are there.
NotifyMessage fromWire(const char* wire) {
  NotifyMessage m;
  takeField(m.szSender, wire, kSenderAt);
  takeField(m.szDevice, wire, kDeviceAt);
  takeField(m.szAction, wire, kActionAt);
  takeField(m.szResult, wire, kResultAt);
  takeField(m.szInfo, wire, kInfoAt);
  terminate(m);
  return m;
}

}  // namespace

NotifyMessage makeNotify(std::string_view sender, std::string_view device, std::string_view action,
                         std::string_view result, std::string_view info) {
  NotifyMessage m;
  copyToField(m.szSender, sender);
  copyToField(m.szDevice, device);
  copyToField(m.szAction, action);
  copyToField(m.szResult, result);
  copyToField(m.szInfo, info);
  return m;
}

NotifyMessage makeLogInfo(std::string_view sender, std::string_view device, std::string_view text) {
  // Packed first because the text crosses a field border: in the flat buffer a 100-byte text
  // simply fills the 32 bytes of szResult and 68 of szInfo.
  std::string wire = packNotify(makeNotify(sender, device, "LogInfo", {}, {}));
  copyToField(wire.data() + kLogTextOffset, kLogTextRoom, text);
  return fromWire(wire.data());
}

std::string packNotify(const NotifyMessage& m) {
  std::string out(kNotifyMessageSize, '\0');
  putField(out, kSenderAt, m.szSender);
  putField(out, kDeviceAt, m.szDevice);
  putField(out, kActionAt, m.szAction);
  putField(out, kResultAt, m.szResult);
  putField(out, kInfoAt, m.szInfo);
  return out;
}

std::optional<NotifyMessage> unpackNotify(std::string_view bytes, std::string* error) {
  // An exact match is required because fromWire reads a full record whatever the view's length.
  if (bytes.size() != kNotifyMessageSize) {
    if (error) {
      *error = "a status record is 388 bytes, this message has " + std::to_string(bytes.size());
    }
    return std::nullopt;
  }
  return fromWire(bytes.data());
}

NotifyMessage unpackNotifyBounded(std::string_view bytes) {
  // Starting from zeros leaves the fields a short message doesn't reach empty: 100 bytes fill the
  // first three fields and four bytes of szResult.
  std::string wire(kNotifyMessageSize, '\0');
  // An empty view may carry a null pointer, which memcpy must never see.
  if (!bytes.empty()) {
    std::memcpy(wire.data(), bytes.data(), std::min(bytes.size(), kNotifyMessageSize));
  }
  return fromWire(wire.data());
}

bool isLogInfo(const NotifyMessage& m) { return fieldText(m.szAction) == "LogInfo"; }

std::string senderText(const NotifyMessage& m) { return fieldText(m.szSender); }
std::string deviceText(const NotifyMessage& m) { return fieldText(m.szDevice); }
std::string actionText(const NotifyMessage& m) { return fieldText(m.szAction); }
std::string resultText(const NotifyMessage& m) { return fieldText(m.szResult); }
std::string infoText(const NotifyMessage& m) { return fieldText(m.szInfo); }

std::string logText(const NotifyMessage& m) {
  std::string text = fieldText(m.szResult);
  // A length of 32 means szResult holds no terminator, so the text runs on: 40 bytes are read as
  // 32 plus 8. At 31 or fewer the text ended inside szResult and szInfo is left out.
  if (text.size() == sizeof m.szResult) text += fieldText(m.szInfo);
  return text;
}

}  // namespace plat
