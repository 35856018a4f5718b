// The erase of the probed disc: the device object is opened and locked, the
// unit tested, the speeds set to the drive's maximum and read back for the
// estimate, which the progress starts from, and the disc blanked, quickly
// or fully.
#pragma once

#include "devices/burnlib/burn.h"
#include "suite/day_log.h"
#include "tools/common/disc_probe.h"
#include "tools/eraser/erase_progress.h"

namespace eraser {

struct EraseJob {
  tools::DiscRecord disc;
  bool fullErase = false;
};

// True when the disc was blanked.
bool eraseDisc(burn::Library& library, const EraseJob& job, EraseProgress& progress,
               suite::DayLog& log);

}  // namespace eraser
