// TfrmMain, the data-disc wizard's window: the autoloader step, the disc's
// format (type, file system, title), the burn settings (speed, copies, the
// label and the burn options) and the confirmation with the job title; the
// compilation window takes its place between the format and the settings.
// A thin window over DataDiscWizard; its Print button opens the shared label
// dialog over the label hook.
#pragma once

#include <memory>
#include <string>

#include "frontends/wizard/forms/wizard_window.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace labelforms {
class TfrmPrintPopup;
}

namespace pellara {

class DataDiscWizard;
class LabelHook;
class TfrmAdvaced;
class TfrmDropping;
class TfrmExplorer;
class TfrmSpanMode;

class TfrmMain : public wizard::WizardWindow {
  Q_OBJECT
 public:
  TfrmMain(DataDiscWizard& owner, const wizard::WizardCaptions& captions);
  ~TfrmMain() override;

  QGroupBox *gbxStep3F, *gbxStep5, *gbxStep6;
  QComboBox *cbxDiscType, *cbxFornat, *cbxWriteSpeed;
  QLineEdit *edDiscTitle, *edJobTitle;
  QSpinBox* cseCopies;
  QPushButton *btnPrint, *btnAdvancedBurn;
  QCheckBox* ckbPrint;
  QLabel* txtLabelSource;
  QLabel *txtAutoloader, *txtStep6DiscType, *txtStep6DiscTitle, *txtStep6Copies, *txtStep6Speed,
      *txtStep6Print;
  std::unique_ptr<TfrmExplorer> frmExplorer;
  TfrmAdvaced* frmAdvaced;
  TfrmDropping* frmDropping;
  std::unique_ptr<LabelHook> labelHook;
  std::unique_ptr<labelforms::TfrmPrintPopup> frmPrintPopup;
  TfrmSpanMode* frmSpanMode;  // created at start; nothing opens it

  // The project dialogs (chosen files are handed to the owner).
  void btnSaveJobClick();
  void btnOpenJobClick();
  // The label dialog, modally.
  void btnPrintClick();

 private:
  QWidget* buildFormat();
  QWidget* buildSettings();
  QWidget* buildConfirm();
  void wire();
  void showSettings();
  void showConfirmation();
  void showCompilation(bool shown);
  std::string chooseProject(bool save);

  DataDiscWizard& owner_;
};

}  // namespace pellara
