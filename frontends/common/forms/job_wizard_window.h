// The window of a job-writing wizard: the wizard window with what every
// such program shows besides its own steps: the burn settings (speed,
// copies, the label to print with the shared label dialog, and the burn
// options dialog), the project dialogs behind Save Job and Open Job, and
// the hourglass while the job is handed over. A thin window over the
// program's JobWizard.
#pragma once

#include <memory>
#include <string>

#include "frame/wizard/forms/wizard_window.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace labelforms {
class TfrmPrintPopup;
}

namespace frontends {

class JobWizard;
class LabelHook;
class TfrmAdvaced;

class JobWizardWindow : public wizard::WizardWindow {
  Q_OBJECT
 public:
  // The program's project files: their filter ("Orvane Data Project Files
  // (*.O3D)") and extension ("O3D").
  struct ProjectFiles {
    QString filter, suffix;
  };
  // The captions of the burn settings (the program's own texts).
  struct BurnSettingsTexts {
    QString group, speed, copies, print;
  };

  JobWizardWindow(JobWizard& owner, const wizard::WizardCaptions& captions, ProjectFiles files);
  ~JobWizardWindow() override;

  QGroupBox* gbxBurnSettings = nullptr;
  QComboBox* cbxWriteSpeed = nullptr;
  QSpinBox* cseCopies = nullptr;
  QPushButton *btnPrint = nullptr, *btnAdvancedBurn = nullptr;
  QCheckBox* ckbPrint = nullptr;
  QLabel* txtLabelSource = nullptr;
  TfrmAdvaced* frmAdvaced;
  std::unique_ptr<LabelHook> labelHook;
  std::unique_ptr<labelforms::TfrmPrintPopup> frmPrintPopup;

  // The label dialog, modally.
  void btnPrintClick();
  // The project dialogs (chosen files are handed to the owner).
  void btnSaveJobClick();
  void btnOpenJobClick();

 protected:
  // The burn settings' page (built once, for the program's settings step).
  QWidget* buildBurnSettings(const BurnSettingsTexts& texts);
  // The burn settings as the owner holds them.
  void showBurnSettings();

 private:
  std::string chooseProject(bool save);

  JobWizard& owner_;
  wizard::WizardCaptions captions_;
  ProjectFiles files_;
};

}  // namespace frontends
