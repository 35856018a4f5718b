// The owner of a robot-drive program that saves discs on the hard disk (disc
// to image, disc to hard disk): its steps are 0 the autoloader, 1 the saving
// paths (Next once one is listed), 2 the settings (Process starts the run)
// and 3 the run; the rename list is shown when the input bin runs empty,
// when the count is reached and at Cancel.
#pragma once

#include "frontends/single/common/saving_step.h"
#include "frontends/single/common/single_app.h"

namespace single {

class SavingApp : public SingleApp {
 public:
  SavingApp(const suite::AppInfo& app, drivecycle::CycleRules rules);

  SavingStep saving;

  void nextClicked() override;
  void backClicked() override;
  void cancelClicked() override;
  void inputBinEmpty() override { showRenames(); }
  void countReached() override { showRenames(); }

 protected:
  void ShowStep() override;
  // Whether the settings allow Process.
  virtual bool processAllowed() const { return true; }
  // Process on the settings step: the run step is shown, the rename list
  // emptied and the free space read again; the program then starts its run.
  bool enterRun();
  void showRenames();
};

}  // namespace single
