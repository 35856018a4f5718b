// The robot-drive program's owner; see single_app.h.
#include "frontends/single/common/single_app.h"

#include <algorithm>

namespace single {

// Holds the disc-count setting and gives it to the drive cycle just before a run starts.
// CycleOwner receives *this as the CycleProgram, the base built first.
SingleApp::SingleApp(const suite::AppInfo& app, drivecycle::CycleRules rules)
    : CycleOwner(app, rules, *this) {}

void SingleApp::setDiscCount(bool all, int discs) {
  rbtnAllDiscs = all;
  // 0 becomes 1 and 5000 becomes 999.
  cseDiscs = std::clamp(discs, 1, 999);
}

std::string SingleApp::driveOf(int w) const {
  const auto& writers = cycle().writers();
  return w >= 0 && std::size_t(w) < writers.size() ? writers[std::size_t(w)].drive : std::string();
}

void SingleApp::beginRun() {
  cycle().setDiscLimit(rbtnAllDiscs ? std::nullopt : std::optional<int>(cseDiscs));
  startRun();
}

}  // namespace single
