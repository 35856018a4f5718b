// Brenlo's window: the autoloader step, the saving paths, the settings
// (every disc or a number, a folder per disc, overwriting, the delay before
// a loaded disc is looked for) and the run page.
#pragma once

#include "frontends/drivecycle/forms/run_page.h"
#include "frontends/single/brenlo/brenlo_app.h"
#include "frontends/single/common/disc_count.h"
#include "frontends/single/common/saving_page.h"

class QCheckBox;
class QRadioButton;
class QSpinBox;

namespace brenlo {

class TfrmMain : public drivecycle::CycleWindow {
  Q_OBJECT
 public:
  TfrmMain(BrenloApp& owner, const wizard::WizardCaptions& captions);

  single::SavingPage* savingPage;
  single::DiscCountChoice discs;
  QRadioButton *rbtnAllDiscs, *rbtnCustomDiscs;
  QSpinBox *cseDiscs, *cseDelayTime;
  QCheckBox *ckbCreateSubFolders, *ckbOverWriteExistingFiles;

 private:
  void settingsChanged();
  BrenloApp& owner_;
};

}  // namespace brenlo
