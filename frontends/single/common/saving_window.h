// The window of a program that saves discs on the hard disk (Brenlo,
// Halvek): the autoloader step, the saving-path page, the settings page that
// opens with the choice of how many discs to read, and the run page. The
// program lays out its settings page (gbxStep3) and fills in the run page's
// columns.
#pragma once

#include "frontends/drivecycle/forms/run_page.h"
#include "frontends/single/common/disc_count.h"
#include "frontends/single/common/saving_page.h"

class QGroupBox;
class QRadioButton;
class QSpinBox;

namespace single {

class SavingWindow : public drivecycle::CycleWindow {
  Q_OBJECT
 public:
  // `savingInfo`: the saving page's explanation where the language file has
  // none.
  SavingWindow(SavingApp& owner, const wizard::WizardCaptions& captions, const char* savingInfo);

  SavingPage* savingPage;
  QGroupBox* gbxStep3;  // the settings page
  DiscCountChoice discs;
  QRadioButton *rbtnAllDiscs, *rbtnCustomDiscs;
  QSpinBox* cseDiscs;
};

}  // namespace single
