// TfrmMain, the data-to-image program's window: the format and disc title,
// then the confirmation with the total size, where the image is saved and
// the build's progress; the compilation window (the data-disc program's)
// takes its place between them. A thin window over DataToImageWizard.
#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "frame/wizard/forms/wizard_window.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;

namespace pellara {
class TfrmDropping;
class TfrmExplorer;
}  // namespace pellara

namespace nollis {

class DataToImageWizard;

class TfrmMain : public wizard::WizardWindow {
  Q_OBJECT
 public:
  TfrmMain(DataToImageWizard& owner, const wizard::WizardCaptions& captions);
  ~TfrmMain() override;

  QGroupBox *gbxStep1, *gbxStep2;
  QComboBox* cbxFornat;
  QLineEdit* edDiscTitle;
  QLabel *txtFileSystem, *txtDiscTitle, *txtIsoSize, *txtSavePath, *txtBuild;
  QPushButton* btnBrowse;
  QProgressBar* pgbIsoBuilding;
  std::unique_ptr<pellara::TfrmExplorer> frmExplorer;
  pellara::TfrmDropping* frmDropping;

  // The image path the user picks ("" on Cancel); the save dialog unless a
  // test gives its own.
  std::function<QString()> chooseImagePath;

 private:
  QWidget* buildFormat();
  QWidget* buildConfirm();
  QString saveImageDialog();
  void browse();
  void showSettings();
  void showBuild();
  void showCompilation(bool shown);

  DataToImageWizard& owner_;
};

}  // namespace nollis
