// The saving programs' window; see saving_window.h.
#include "frontends/single/common/saving_window.h"

#include <QGroupBox>

namespace single {

// Builds the window on CycleWindow: the saving page becomes step 1, the settings box step 2, and
// the disc-count controls are created for the settings page.
SavingWindow::SavingWindow(SavingApp& owner, const wizard::WizardCaptions& captions,
                           const char* savingInfo)
    : CycleWindow(owner, captions, 3, {}) {
  const wizard::Texts& t = owner.texts();
  savingPage = new SavingPage(owner, t.own("Step2.Label.SavePath.Caption", savingInfo));
  addStepPage(1, savingPage);
  gbxStep3 = new QGroupBox(t.own("Step3.GroupBox.Caption", "Settings"));
  addStepPage(2, gbxStep3);
  discs = makeDiscCountChoice(
      t.own("Step3.Radio.AllDiscs.Caption", "Read all discs in the input bin."),
      t.own("Step3.Radio.CustomDiscs.Caption", "Assign the number of discs to read."));
  // These repeat the pointers in discs, so both names reach the same widgets.
  rbtnAllDiscs = discs.rbtnAllDiscs;
  rbtnCustomDiscs = discs.rbtnCustomDiscs;
  cseDiscs = discs.cseDiscs;
}

}  // namespace single
