// TfrmMain, the image-to-disc wizard's window: the autoloader step, the
// image file's open dialog behind its Next, the burn settings with the image
// and its label, and the confirmation with the job title. A thin window over
// ImageToDiscWizard; the burn settings, the label and burn-options dialogs and
// the project dialogs are the job-writing window's.
#pragma once

#include <QString>
#include <functional>

#include "frontends/common/forms/job_wizard_window.h"

class QGroupBox;
class QLabel;
class QLineEdit;

namespace raskel {

class ImageToDiscWizard;

class TfrmMain : public frontends::JobWizardWindow {
  Q_OBJECT
 public:
  TfrmMain(ImageToDiscWizard& owner, const wizard::WizardCaptions& captions);

  QGroupBox* gbxStep6;
  QLabel *txtImagePath, *txtDiscTitleStep5, *txtAutoloader, *txtStep6DiscTitle, *txtStep6Copies,
      *txtStep6Speed, *txtStep6Print;
  QLineEdit* edJobTitle;

  // The image file the user picks ("" on Cancel); the open dialog in the
  // user's documents folder unless a test gives its own.
  std::function<QString()> chooseImage;

 private:
  QWidget* buildImageSettings();
  QWidget* buildConfirm();
  QString openImageDialog();
  void showImage();
  void showConfirmation();

  ImageToDiscWizard& owner_;
};

}  // namespace raskel
