// Wendra's window: the autoloader step, the settings (every disc of the
// input bin or a number of them, and the erase method) and the run page.
#pragma once

#include "frontends/drivecycle/forms/run_page.h"
#include "frontends/single/wendra/wendra_app.h"

class QComboBox;
class QRadioButton;
class QSpinBox;

namespace wendra {

class TfrmMain : public drivecycle::CycleWindow {
  Q_OBJECT
 public:
  TfrmMain(WendraApp& owner, const wizard::WizardCaptions& captions);

  QRadioButton *rbtnAllDiscs, *rbtnCustomDiscs;
  QSpinBox* cseDiscs;
  QComboBox* cbxEraseType;

 private:
  void settingsChanged();
  WendraApp& owner_;
};

}  // namespace wendra
