// The command channel: one QueueCommand text as it arrives (kind 1002 from a
// second start, or the queue manager's own first command), parsed into what
// the queue manager stores and which queue timer it arms.
//
// Grammar: an optional "--CALLER <caption>", then one command with its
// values; switch names are compared upper-cased, values keep their case.
// Tokens are separated by blanks; a token in double quotes (as
// plat::joinCommandLine writes a value holding a blank) is one token. The
// "--SOURCE" path is the rest of the text up to a line feed, blanks
// included, or one quoted token.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrin {

enum class CommandKind {
  None,                // no command (maybe only a caller)
  DeleteQueue,         // "--DELETEQUEUE" robot id or "ALL"
  ChangeTargetCopies,  // "--CHANGETARGECOPIES" robot id, copies
  CheckQueue,          // "--CHECKQUEUE" value (only logged)
  AutoCheckDisc,       // "--AUTOCHECKDISC" "true" or anything else
  Source,              // "--SOURCE" job file path
};

// Longest job file path a job record can hold (szJobFile is 260 bytes).
inline constexpr std::size_t kMaxJobPathBytes = 259;

struct QueueCommand {
  std::string caller;  // the "--CALLER" caption, empty when none
  CommandKind kind = CommandKind::None;
  std::string value;           // robot id, check value, auto-check value or path
  std::int32_t copies = 0;     // ChangeTargetCopies
  bool autoCheckDisc = false;  // AutoCheckDisc: the value is exactly "true"
  // Not empty when the command was recognised but refused (a value missing,
  // copies that are not a number, a path too long): the log line to write;
  // kind is then None and nothing may be stored.
  std::string refused;

  // The user-log line of an accepted command, as the command table gives it.
  std::string logLine() const;
};

QueueCommand parseCommand(std::string_view text);

}  // namespace kestrin
