// The wait of the label dialogs for a printer-type probe that has not
// answered yet: on the main thread, with the hourglass cursor, looking every
// 100 ms (scaled), and never longer than `limitMs` (scaled): a probe that
// does not answer leaves the type it had.
#pragma once

#include <functional>

namespace labelforms {

inline constexpr int kProbeWaitMs = 10000;

// Waits while `armed` holds, then returns `type`.
int waitForPrinterType(const std::function<bool()>& armed, const std::function<int()>& type,
                       int limitMs = kProbeWaitMs);

}  // namespace labelforms
