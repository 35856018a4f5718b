// Halvek's window: the autoloader step, the saving paths, the settings
// (every disc or a number, the naming by title or by the manual names) and
// the run page.
#pragma once

#include "frontends/drivecycle/forms/run_page.h"
#include "frontends/single/common/disc_count.h"
#include "frontends/single/common/saving_page.h"
#include "frontends/single/halvek/halvek_app.h"

class QCheckBox;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTreeWidget;

namespace halvek {

class TfrmMain : public drivecycle::CycleWindow {
  Q_OBJECT
 public:
  TfrmMain(HalvekApp& owner, const wizard::WizardCaptions& captions);

  single::SavingPage* savingPage;
  single::DiscCountChoice discs;
  QRadioButton *rbtnAllDiscs, *rbtnCustomDiscs;
  QSpinBox* cseDiscs;
  QCheckBox* ckbFileNameAsDiscTitle;
  QTreeWidget* lvNamingManually;
  QPushButton* btnRefresh;

 private:
  void settingsChanged();
  void showNames();
  HalvekApp& owner_;
};

}  // namespace halvek
