// The printer library's backends: the simulated world's printers and CUPS
// queues. Each carries out one print on its session's thread and reports
// through the Session; each answers the printer-type query for its devices.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "devices/printlib/sessions.h"
#include "devices/sim/printing.h"

namespace plib {

struct PrintRequest {
  std::string device;  // as the caller named it (the robot tree's name)
  std::filesystem::path bitmap;
  int quality = 0;
  // CUPS: the queue that prints (the device name itself, or the queue
  // printers.ini binds it to) and the media source the binding names.
  std::string queue;
  std::string mediaSource;
};

// ---- the simulated world

// The world's device of that name (nothing when there is no world or the
// world has no such device). Reads world.ini; waits for no lock.
std::optional<std::pair<sim::World, sim::PrintDevice>> findSimDevice(const std::string& name);

// The result the print call gives for a world device before any session
// starts: 0 to go on, or ZR_PRN_NOT_SUPPORTED / ZR_PRN_DEVICE_ERROR.
int simPrintCheck(const sim::World& world, const sim::PrintDevice& device);

void runSimPrint(Session& session, const sim::World& world, const sim::PrintDevice& device,
                 const PrintRequest& request);

// ---- CUPS

// Whether the name can be a CUPS queue name at all (checked without asking
// the scheduler).
bool possibleCupsQueue(const std::string& name);

// ZR_PRN_TYPE_DIRECT for a queue the scheduler has, else ZR_PRN_TYPE_UNKNOWN.
// (A queue prints as soon as the robot has put the disc in its tray.)
// Waits for the scheduler at most a few seconds.
int cupsPrinterType(const std::string& queue);

// Why the queue cannot take a print: no CUPS scheduler answers, or it has
// no such queue; empty when it has it. Waits for the scheduler at most a
// few seconds.
std::string cupsQueueProblem(const std::string& queue);

// The media sources the queue offers; nothing when the scheduler has no such
// queue (or does not answer), with `error` set.
std::optional<std::vector<std::string>> cupsMediaSources(const std::string& queue,
                                                         std::string* error = nullptr);

void runCupsPrint(Session& session, const PrintRequest& request);

}  // namespace plib
