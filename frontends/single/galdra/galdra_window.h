// Galdra's window: the autoloader step, the settings (the write speed and
// how to fill the input bin) and the run page with a row per master.
#pragma once

#include "frontends/drivecycle/forms/run_page.h"
#include "frontends/single/galdra/galdra_app.h"

class QComboBox;

namespace galdra {

class TfrmMain : public drivecycle::CycleWindow {
  Q_OBJECT
 public:
  TfrmMain(GaldraApp& owner, const wizard::WizardCaptions& captions);

  QComboBox* cbxSpeed;
};

}  // namespace galdra
