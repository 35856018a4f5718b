// The queue manager's timers are single-shot timers of a scaled interval: a
// handler re-arms its timer when it wants to run again.
#pragma once

#include <QTimer>

#include "platform/core/timescale.h"

namespace kestrin {

inline void makeOneShot(QTimer& timer, int ms) {
  timer.setSingleShot(true);
  timer.setInterval(plat::scaledMs(ms));
}

}  // namespace kestrin
