// TfrmMain, the data-disc wizard's window: the autoloader step, the disc's
// format (type, file system, title), the burn settings (speed, copies, the
// label and the burn options) and the confirmation with the job title; the
// compilation window takes its place between the format and the settings.
// A thin window over DataDiscWizard; the burn settings, the label and burn
// options dialogs and the project dialogs are the job-writing window's.
#pragma once

#include <memory>
#include <string>

#include "frontends/common/forms/job_wizard_window.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace pellara {

class DataDiscWizard;
class TfrmDropping;
class TfrmExplorer;
class TfrmSpanMode;

class TfrmMain : public frontends::JobWizardWindow {
  Q_OBJECT
 public:
  TfrmMain(DataDiscWizard& owner, const wizard::WizardCaptions& captions);
  ~TfrmMain() override;

  QGroupBox *gbxStep3F, *gbxStep5, *gbxStep6;
  QComboBox *cbxDiscType, *cbxFornat;
  QLineEdit *edDiscTitle, *edJobTitle;
  QLabel *txtAutoloader, *txtStep6DiscType, *txtStep6DiscTitle, *txtStep6Copies, *txtStep6Speed,
      *txtStep6Print;
  std::unique_ptr<TfrmExplorer> frmExplorer;
  TfrmDropping* frmDropping;
  TfrmSpanMode* frmSpanMode;  // created at start; nothing opens it

 private:
  QWidget* buildFormat();
  QWidget* buildConfirm();
  void wire();
  void showSettings();
  void showConfirmation();
  void showCompilation(bool shown);

  DataDiscWizard& owner_;
};

}  // namespace pellara
