// The status record the suite's programs exchange through their mailboxes,
// and the kinds of mailbox messages.
//
// On the wire a NotifyMessage is exactly 388 bytes: five fixed 8-bit text
// fields, each zero-terminated and zero-padded. The record is packed and
// unpacked field by field (never cast in place), every field is filled through
// plat::copyToField (cut on a UTF-8 character boundary, always terminated) and
// every unpacked field is terminated, whatever the sender put there.
//
// One record breaks the field borders: a "LogInfo" record carries its log
// text from offset 96 (szResult) on through szInfo, 291 bytes at most plus the
// terminator. makeLogInfo() and logText() handle that layout; unpacking keeps
// such a text whole instead of cutting it at the end of szResult.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

// Mailbox message kinds (the kind travels beside the bytes of each message).
inline constexpr std::uint32_t COPYDATA_NOTIFY = 1000;      // one NotifyMessage, 388 bytes
inline constexpr std::uint32_t COPYDATA_LABEL_FILE = 1001;  // a label file path, UTF-16LE
inline constexpr std::uint32_t COPYDATA_ARGUMENTS = 1002;   // program arguments, UTF-16LE
inline constexpr std::uint32_t COPYDATA_ERROR_TEXT = 1003;  // 8-bit error text with terminator

struct NotifyMessage {
  char szSender[32];
  char szDevice[32];
  char szAction[32];
  char szResult[32];
  char szInfo[260];
};
static_assert(sizeof(NotifyMessage) == 388, "NotifyMessage must keep its wire size");

inline constexpr std::size_t kNotifyMessageSize = 388;
// Where the text of a "LogInfo" record starts, and its room (terminator included).
inline constexpr std::size_t kLogTextOffset = 96;
inline constexpr std::size_t kLogTextRoom = kNotifyMessageSize - kLogTextOffset;  // 292

// A record with every field filled through copyToField (the rest zero).
NotifyMessage makeNotify(std::string_view sender, std::string_view device, std::string_view action,
                         std::string_view result, std::string_view info);

// A "LogInfo" record: sender and device as given, szAction "LogInfo", and the
// log text from offset 96 on (cut to 291 bytes on a character boundary).
NotifyMessage makeLogInfo(std::string_view sender, std::string_view device, std::string_view text);

// The 388 wire bytes of a record, field by field.
std::string packNotify(const NotifyMessage& message);

// The record in `bytes`. Refuses (nothing, and `error` says why) any size
// other than 388. Every field of the result is terminated.
std::optional<NotifyMessage> unpackNotify(std::string_view bytes, std::string* error = nullptr);

// Bounded form for messages whose size is not trusted: copies at most 388
// bytes, fills the rest with zeros, and terminates every field.
NotifyMessage unpackNotifyBounded(std::string_view bytes);

// True when the record's szAction is exactly "LogInfo".
bool isLogInfo(const NotifyMessage& message);

// Field texts, never reading past a field's end.
std::string senderText(const NotifyMessage& message);
std::string deviceText(const NotifyMessage& message);
std::string actionText(const NotifyMessage& message);
std::string resultText(const NotifyMessage& message);
std::string infoText(const NotifyMessage& message);
// The log text of a "LogInfo" record: szResult running on into szInfo.
std::string logText(const NotifyMessage& message);

}  // namespace plat
