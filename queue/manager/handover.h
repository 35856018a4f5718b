// The single-instance step of the queue manager's start and the helpers of
// its program block: the argument text a start hands over (kind 1002), the
// hand-over to a running instance, and TestDriveTray.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kestrin {

inline constexpr const char* kMailboxCaption = "ZR_Spooler:";
// Room of the hand-over buffer in UTF-16 units, terminator included.
inline constexpr std::size_t kHandOverUnits = 4096;

// The program arguments as one text (plat::joinCommandLine of argv[1..]).
std::string argumentsText(const std::vector<std::string>& args);

// The UTF-16LE bytes of a kind-1002 record for `text` (empty for empty
// text); nothing when the text does not fit the 4,095 units of the buffer.
std::optional<std::string> argumentsRecord(const std::string& text);

enum class HandOver {
  NoInstance,  // no mailbox with the caption: start normally
  Delivered,   // the running instance has the text: end with exit code 0
  Failed,      // the instance did not take it (or the text is too long)
};
HandOver ArgumentHandOver(const std::string& caption, const std::string& text,
                          std::string* error = nullptr);

// Ejects a drive's tray, times the ejection and closes the tray again when it
// took more than 10 ms and less than 20 s. The time in ms, or -1 when the
// drive cannot be opened. Blocks for the pauses (300 ms, 1,000 ms, scaled).
int TestDriveTray(char driveLetter);

}  // namespace kestrin
