// Brenlo's window: the autoloader step, the saving paths, the settings
// (every disc or a number, a folder per disc, overwriting, the delay before
// a loaded disc is looked for) and the run page.
#pragma once

#include "frontends/single/brenlo/brenlo_app.h"
#include "frontends/single/common/saving_window.h"

class QCheckBox;
class QSpinBox;

namespace brenlo {

class TfrmMain : public single::SavingWindow {
  Q_OBJECT
 public:
  TfrmMain(BrenloApp& owner, const wizard::WizardCaptions& captions);

  QSpinBox* cseDelayTime;
  QCheckBox *ckbCreateSubFolders, *ckbOverWriteExistingFiles;

 private:
  void settingsChanged();
  BrenloApp& owner_;
};

}  // namespace brenlo
