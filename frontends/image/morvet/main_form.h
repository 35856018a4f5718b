// TfrmMain, the disc-copy wizard's window: the autoloader step, the source
// drive with the master's type, title and size, the burn settings, and the
// confirmation with the job title and the bar of the master's reading. A
// thin window over DiscCopyWizard; the burn settings, the label and
// burn-options dialogs are the job-writing window's.
#pragma once

#include "frontends/common/forms/job_wizard_window.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;

namespace morvet {

class DiscCopyWizard;

class TfrmMain : public frontends::JobWizardWindow {
  Q_OBJECT
 public:
  TfrmMain(DiscCopyWizard& owner, const wizard::WizardCaptions& captions);

  QGroupBox *gbxStep2, *gbxStep4;
  QComboBox* cbxLocalDrives;
  QLabel *txtDiscType, *txtDiscTitle, *txtSize;
  QLabel *txtConfirmAutoloader, *txtConfirmType, *txtConfirmTitle, *txtConfirmCopies,
      *txtConfirmSpeed, *txtLabeling;
  QLineEdit* edJobTitle;
  QProgressBar* pgbImage;

 private:
  QWidget* buildSource();
  QWidget* buildConfirm();
  void showSource();
  void showConfirmation();

  DiscCopyWizard& owner_;
};

}  // namespace morvet
