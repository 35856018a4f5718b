// The paper source of a disc printer: which media source a print takes, and
// the per-user default input slot of a CUPS queue.
//
// A CUPS queue's per-user defaults live in the user's own lpoptions file,
// $HOME/.cups/lpoptions (lines "Dest <queue> name=value ..." or "Default
// <queue> ..."); the system-wide /etc/cups/lpoptions is never read or written
// here, whoever runs the program. The input slot is the option "media-source"
// (an IPP keyword such as "disc"), or the driver's "InputSlot" choice.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plib {

// The user's lpoptions file.
std::filesystem::path userLpoptionsPath();

// The disc tray among a queue's media sources: "disc" itself, else a source
// whose name holds "disc", "cd" or "dvd", else "manual"; nothing when the
// queue offers none of them.
std::optional<std::string> discTraySource(const std::vector<std::string>& sources);

// Whether two source names mean the same slot ("Disc", "disc" and "DISC"
// do; so do "CDTray" and "cd-tray").
bool sameSource(std::string_view a, std::string_view b);

// The queue's per-user default input slot, or nothing when the user has set
// none.
std::optional<std::string> userInputSlot(std::string_view queue);

// Makes `slot` the queue's per-user default input slot ("media-source"; a
// per-user "InputSlot" of the queue is dropped so the two never disagree).
// The file is rewritten atomically; its other lines stay as they are.
bool setUserInputSlot(std::string_view queue, std::string_view slot, std::string* error = nullptr);

// What making the disc tray a printer's default paper source came to.
enum class PaperSourceResult {
  DiscTray,       // the default source is now (or was already) the disc tray
  NoSuchPrinter,  // no simulated printer and no CUPS queue of that name
  NoDiscTray,     // the queue offers no disc tray
  NotSaved,       // the user's lpoptions file could not be written
};

// Makes the disc tray the default paper source of a printer for this user.
// A simulated printer has no other source; a printer bound to a CUPS queue
// (printer_bindings.h) uses its binding's MediaSource, else its queue's tray. May wait for a CUPS scheduler (a
// few seconds at most): call it off the main thread where that matters.
PaperSourceResult useDiscTrayPaperSource(std::string_view printer, std::string* error = nullptr);

}  // namespace plib
