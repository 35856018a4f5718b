// The robot-drive programs' presets; see cycle_rules.h.
#include "frontends/drivecycle/cycle_rules.h"

namespace drivecycle {

CycleRules CycleRules::discToImage() { return {}; }

CycleRules CycleRules::interleaveCopy() {
  CycleRules r;
  r.counting = Counting::CountingFlag;
  r.giveUpAboveTicks = 4;
  r.rows = Rows::None;
  r.detectingRowAtLoad = false;
  r.errorRowAtGiveUp = false;
  r.count = DiscCount::None;
  r.loadNextAfterLoadOk = false;
  r.askWhenBinEmpty = false;
  r.rejectLowersProgressAlways = true;
  r.countTestAtLeave = false;
  r.trayRejectDelayMs = 0;
  return r;
}

CycleRules CycleRules::discToHardDisk() {
  CycleRules r;
  r.unloadState = 12;
  r.detectingRowAtLoad = false;
  r.rejectLowersProgressAlways = true;
  r.ignoreRepeatedReady = true;
  r.skipRepeatedLeave = true;
  r.rejectDelayMs = 5000;
  r.trayRejectDelayMs = 0;
  return r;
}

CycleRules CycleRules::eraseDiscs() {
  CycleRules r;
  r.readyState = 4;
  r.rejectState = 6;
  r.rows = Rows::EveryLoad;
  // The run ends on the discs loaded: a disc that failed counts as one of
  // the number asked for, so no further disc is loaded for it.
  r.count = DiscCount::Loaded;
  r.pauseWhenBinEmpty = true;
  r.continueDeletesLastRow = true;
  r.releaseOnBack = false;
  r.numberedLoads = true;
  r.trayRejectDelayMs = 0;
  return r;
}

}  // namespace drivecycle
