// Halvek's window: the autoloader step, the saving paths, the settings
// (every disc or a number, the naming by title or by the manual names) and
// the run page.
#pragma once

#include "frontends/single/common/saving_window.h"
#include "frontends/single/halvek/halvek_app.h"

class QCheckBox;
class QPushButton;
class QSpinBox;
class QTreeWidget;

namespace halvek {

class TfrmMain : public single::SavingWindow {
  Q_OBJECT
 public:
  TfrmMain(HalvekApp& owner, const wizard::WizardCaptions& captions);

  QCheckBox* ckbFileNameAsDiscTitle;
  QTreeWidget* lvNamingManually;
  QPushButton* btnRefresh;

 private:
  void settingsChanged();
  void showNames();
  HalvekApp& owner_;
};

}  // namespace halvek
