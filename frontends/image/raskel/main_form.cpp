// The image-to-disc wizard's window; see main_form.h.
#include "frontends/image/raskel/main_form.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "frame/icons/suite_icons.h"
#include "frame/wizard/forms/dialog_folders.h"
#include "frame/wizard/forms/step_widgets.h"
#include "frontends/image/raskel/image_wizard.h"

namespace raskel {
namespace {

// Builds the image and confirmation pages and refills them from the owner whenever it signals a
// change; the window keeps no copy of the job. Next comes back from the owner as imageWanted, the
// picked path goes in through imageChosen, and imageChanged brings the path and label out to
// showImage, which also refreshes the confirmation. Both pages must be built before the first
// refresh, because the label pointers are set only there.
QString orNone(const QString& text, const char* none) {
  return text.isEmpty() ? QString::fromUtf8(none) : text;
}

}  // namespace

TfrmMain::TfrmMain(ImageToDiscWizard& owner, const wizard::WizardCaptions& captions)
    : JobWizardWindow(
          owner, captions,
          {QStringLiteral("Orvane Image Project Files (*.O3I)"), QStringLiteral("O3I")}),
      owner_(owner) {
  setWindowIcon(icons::disc());
  chooseImage = [this] { return openImageDialog(); };
  addStepPage(kStepBurnSettings, buildImageSettings());
  addStepPage(kStepConfirm, buildConfirm());
  // chooseImage is looked up at each request, so a replacement set after construction takes
  // effect. A cancelled dialog gives an empty path, which imageChosen ignores.
  connect(&owner_, &ImageToDiscWizard::imageWanted, this, [this] {
    owner_.imageChosen(chooseImage());
  });
  connect(&owner_, &ImageToDiscWizard::imageChanged, this, &TfrmMain::showImage);
  connect(&owner_, &ImageToDiscWizard::settingsChanged, this, &TfrmMain::showConfirmation);
  connect(&owner_, &ImageToDiscWizard::stepChanged, this, &TfrmMain::showConfirmation);
  connect(&owner_, &ImageToDiscWizard::autoloaderChanged, this, &TfrmMain::showConfirmation);
  // textEdited fires for typing but not for setText, so showConfirmation can fill the field
  // without sending the title back to the owner.
  connect(edJobTitle, &QLineEdit::textEdited, &owner_, &ImageToDiscWizard::setJobTitle);
  // The owner was built before these connections existed, so the first fill is made by hand.
  showImage();
}

QString TfrmMain::openImageDialog() {
  QFileDialog dialog(this, QString(), wizard::dialogFolder(wizard::FileKind::Documents),
                     QStringLiteral("Disc Image Files (*.iso *.mds)"));
  // The user can accept only a single file that exists, so the first selected entry is the whole
  // choice.
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  // Reached only after an accepted choice, so cancelling leaves the remembered folder alone.
  wizard::rememberDialogChoice(wizard::FileKind::Documents, dialog.selectedFiles().first());
  return dialog.selectedFiles().first();
}

QWidget* TfrmMain::buildImageSettings() {
  const wizard::Texts& t = owner_.texts();
  QWidget* settings = buildBurnSettings({t.own("Step2.GroupBox.Caption", "Burn Settings"),
                                         t.own("Step2.Label.Speed.Caption", "Burning Speed:"),
                                         t.own("Step2.Label.Copies.Caption", "Copies:"),
                                         t.own("Step2.CheckBox.Print.Caption", "Print Label")});
  txtImagePath = wizard::valueLabel();
  txtDiscTitleStep5 = wizard::valueLabel();
  auto* image = new QGroupBox(QStringLiteral("Image File"));
  auto* form = new QFormLayout(image);
  form->addRow(QStringLiteral("Image:"), txtImagePath);
  form->addRow(t.own("Step3.Label.DiscTitle.Caption", "Disc Title:"), txtDiscTitleStep5);
  // The boxes are made without a parent; adding them to this page's layout gives them to the page,
  // which then deletes them.
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(image);
  // The stretch of 1 gives spare height to the burn settings, while the image box keeps its
  // natural height.
  layout->addWidget(settings, 1);
  return page;
}

QWidget* TfrmMain::buildConfirm() {
  const wizard::Texts& t = owner_.texts();
  gbxStep6 = new QGroupBox(t.own("Step3.GroupBox.Caption", "Confirm Settings"));
  txtAutoloader = wizard::valueLabel();
  txtStep6DiscTitle = wizard::valueLabel();
  txtStep6Copies = wizard::valueLabel();
  txtStep6Speed = wizard::valueLabel();
  txtStep6Print = wizard::valueLabel();
  edJobTitle = new QLineEdit;
  // Adding the rows hands the labels and the title field to the group box, so the member pointers
  // are valid only as long as it lives.
  auto* form = new QFormLayout(gbxStep6);
  form->addRow(t.own("Step3.Label.Autoloader.Caption", "Autoloader:"), txtAutoloader);
  form->addRow(t.own("Step3.Label.DiscTitle.Caption", "Disc Title:"), txtStep6DiscTitle);
  form->addRow(t.own("Step3.Label.Copies.Caption", "Copies:"), txtStep6Copies);
  form->addRow(t.own("Step3.Label.Speed.Caption", "Speed:"), txtStep6Speed);
  form->addRow(t.own("Step3.Label.Labeling.Caption", "Labeling:"), txtStep6Print);
  form->addRow(t.own("Step3.Label.JobTitle.Caption", "Job Title:"), edJobTitle);
  return wizard::groupPage(gbxStep6);
}

// Also covers the time between a project's path arriving and its label being read: the path shows
// at once, with the no-label text below it until the next imageChanged.
void TfrmMain::showImage() {
  txtImagePath->setText(orNone(owner_.imageFile(), "No image chosen."));
  txtDiscTitleStep5->setText(orNone(owner_.imageLabel(), "(no volume label)"));
  showConfirmation();
}

void TfrmMain::showConfirmation() {
  const Confirmation c = owner_.confirmation();
  txtAutoloader->setText(c.autoloader);
  txtStep6DiscTitle->setText(orNone(c.discTitle, "(no volume label)"));
  txtStep6Copies->setText(c.copies);
  txtStep6Speed->setText(c.speed);
  txtStep6Print->setText(orNone(c.labeling, "No label"));
  // setText moves the cursor to the end, so a refresh while the user types in the middle of the
  // title must not write back the same text.
  if (edJobTitle->text() != owner_.settings().jobTitle)
    edJobTitle->setText(owner_.settings().jobTitle);
}

}  // namespace raskel
