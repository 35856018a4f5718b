// The owner of a robot-drive program: the program's own work with each disc
// (CycleProgram) and the owner that joins the drive cycle to the wizard
// (CycleOwner), in one object, so that the work exists before the cycle is
// made with it. Also the setting every such program has: every disc of the
// input bin, or a number of them.
#pragma once

#include <string>

#include "frontends/drivecycle/cycle_owner.h"

namespace single {

class SingleApp : public drivecycle::CycleProgram, public drivecycle::CycleOwner {
 public:
  SingleApp(const suite::AppInfo& app, drivecycle::CycleRules rules);
  // The drive cycle (CycleProgram's pointer to it names the same engine).
  using drivecycle::CycleOwner::cycle;

  // rbtnAllDiscs / rbtnCustomDiscs with cseDiscs (1 to 999).
  bool rbtnAllDiscs = true;
  int cseDiscs = 1;
  void setDiscCount(bool all, int discs);

  // The drive of writer `w` ("E:"), empty when there is none.
  std::string driveOf(int w) const;
  // The caller pair of every tool start.
  std::vector<std::string> callerArgs() { return {"--caller", frame().szMailboxTitle()}; }

 protected:
  // The run begins with the count chosen.
  void beginRun();
};

}  // namespace single
