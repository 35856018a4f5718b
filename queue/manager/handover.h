// The single-instance step of the queue manager's start and the helpers of
// its program block: the argument text a start hands over (kind 1002), the
// claim of the mailbox caption or the hand-over to the running instance, and
// TestDriveTray.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/mailbox/mailbox.h"

namespace kestrin {

// Room of the hand-over buffer in UTF-16 units, terminator included.
inline constexpr std::size_t kHandOverUnits = 4096;

// The program arguments as one text (plat::joinCommandLine of argv[1..]).
std::string argumentsText(const std::vector<std::string>& args);

// The UTF-16LE bytes of a kind-1002 record for `text` (empty for empty
// text); nothing when the text does not fit the 4,095 units of the buffer.
std::optional<std::string> argumentsRecord(const std::string& text);

// What the single-instance step decided.
struct StartClaim {
  // Held: this start is the queue manager. Empty: this start ends with
  // `exitCode` (0 when the running instance took the arguments).
  std::optional<plat::mailbox::Claim> claim;
  int exitCode = 0;
  std::string error;  // why the arguments were not taken
};

// Claims `caption`, or hands `text` (kind 1002) to the instance that owns
// it. A text too long for the record is refused rather than cut (cutting a
// job path would queue the wrong file) when an instance runs.
StartClaim claimOrHandOverArguments(const std::string& caption, const std::string& text);

// Ejects a drive's tray, times the ejection and closes the tray again when it
// took more than 10 ms and less than 20 s. The time in ms, or -1 when the
// drive cannot be opened. Blocks for the pauses (300 ms, 1,000 ms, scaled).
int TestDriveTray(char driveLetter);

}  // namespace kestrin
