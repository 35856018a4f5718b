// The saving programs' owner; see saving_app.h.
#include "frontends/single/common/saving_app.h"

namespace single {

// Moves the wizard through its steps by number. A click sets the step first and then calls
// ShowStep, which works out the buttons from the current step and publishes them. Clicks with no
// rule here go on to SingleApp.
SavingApp::SavingApp(const suite::AppInfo& app, drivecycle::CycleRules rules)
    : SingleApp(app, rules),
      saving(texts(), [this](wizard::Notice n) { notify(std::move(n)); },
             [this] {
               if (step() == 1) ShowStep();
             }) {}

void SavingApp::ShowStep() {
  wizard::Buttons& b = buttonsToSet();
  const int s = step();
  b.back = {s == 1 || s == 2, s == 1 || s == 2};
  b.next.visible = s < 2;
  // On step 0 the enabled state of Next stays as it was set elsewhere.
  if (s == 1) b.next.enabled = !saving.paths.empty();
  b.process = {s == 2, s == 2 && processAllowed()};
  b.saveLog = {s == 3, s == 3};
  publishButtons();
  publishStep();
}

void SavingApp::nextClicked() {
  if (step() == 0) return SingleApp::nextClicked();
  if (step() == 1 && !saving.paths.empty()) {
    setStep(2);
    ShowStep();
  }
}

void SavingApp::backClicked() {
  if (step() == 2) {
    setStep(1);
    ShowStep();
    return;
  }
  SingleApp::backClicked();
}

void SavingApp::cancelClicked() {
  showRenames();
  SingleApp::cancelClicked();
}

void SavingApp::showRenames() { saving.showRenames(texts().own("RenameTitle", "Rename Disc Title")); }

// Outside step 2 this returns false and changes nothing, so a second Process finds step 3 and
// cannot empty the rename list mid-run.
bool SavingApp::enterRun() {
  if (step() != 2) return false;
  setStep(3);
  ShowStep();
  saving.renames.clear();
  saving.paths.refresh();
  return true;
}

}  // namespace single
