// Printers bound to CUPS queues: a robot's printer, named as the robot tree
// names it, whose labels a real disc printer prints. The binding lives in
// $XDG_CONFIG_HOME/velmora/printers.ini, beside drives.ini, one section per
// printer name (without regard to case):
//
//   [Velmora Disc Printer (simulated)]
//   Queue=DiscPrinter        the CUPS queue that prints the labels
//   MediaSource=disc         optional: the queue's media source (its disc
//                            tray); without it the queue's own disc tray, or
//                            the user's default source, is taken
//
// A bound name prints on its queue, whatever else (the simulated world)
// knows a device of that name; the robot still moves the discs.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace plib {

struct PrinterBinding {
  std::string queue;
  std::string mediaSource;  // empty: the disc tray the queue offers
};

// The binding of a device name; nothing when printers.ini has none (or no
// queue for it).
std::optional<PrinterBinding> printerBinding(std::string_view device);

// Why a device cannot print as it is named now (asked before a disc moves):
// printers.ini binds it to a CUPS queue the scheduler does not have, or no
// CUPS scheduler answers; a name that is neither bound nor a device of the
// simulated world is a CUPS queue of that name, checked the same way. Empty
// when it can print. Waits for a CUPS scheduler at most a few seconds: never
// on a main thread.
std::string printerProblem(std::string_view device);

}  // namespace plib
