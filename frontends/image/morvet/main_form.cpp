// The disc-copy wizard's window; see main_form.h.
#include "frontends/image/morvet/main_form.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSignalBlocker>

#include "frame/icons/suite_icons.h"
#include "frame/wizard/forms/step_widgets.h"
#include "frontends/image/morvet/disc_copy_wizard.h"

namespace morvet {
namespace {

// The window holds no job state of its own: the owner's signals lead to two refresh methods that
// pull the current source, settings and grab percentage and write them into the widgets, while the
// user's drive choice and job title go straight to the owner's slots. The constructor must build
// the pages before it connects anything, since the builders create the widgets. The small text
// helper puts a fallback wording where an owner's text is empty.
QString orNone(const QString& text, const char* none) {
  return text.isEmpty() ? QString::fromUtf8(none) : text;
}

}  // namespace

TfrmMain::TfrmMain(DiscCopyWizard& owner, const wizard::WizardCaptions& captions)
    : JobWizardWindow(owner, captions, {}), owner_(owner) {
  setWindowIcon(icons::disc());
  const wizard::Texts& t = owner_.texts();
  addStepPage(kStepSource, buildSource());
  addStepPage(kStepBurnSettings,
              buildBurnSettings({t.own("Step3.GroupBox.Caption", "Burn Settings"),
                                 t.own("Step3.Label.Speed.Caption", "Burning Speed:"),
                                 t.own("Step3.Label.Copies.Caption", "Copies:"),
                                 t.own("Step3.CheckBox.Print.Caption", "Print Label")}));
  addStepPage(kStepConfirm, buildConfirm());
  // activated fires only on a user's pick, so showSource moving the index is not taken for a
  // choice. Picking the same drive again fires too, so the owner hears of it.
  connect(cbxLocalDrives, &QComboBox::activated, &owner_, &DiscCopyWizard::chooseSourceDrive);
  connect(&owner_, &DiscCopyWizard::sourceChanged, this, &TfrmMain::showSource);
  connect(&owner_, &DiscCopyWizard::settingsChanged, this, &TfrmMain::showConfirmation);
  connect(&owner_, &DiscCopyWizard::stepChanged, this, &TfrmMain::showConfirmation);
  connect(&owner_, &DiscCopyWizard::autoloaderChanged, this, &TfrmMain::showConfirmation);
  // textEdited ignores setText, so a title written by showConfirmation does not return to the
  // owner as typing.
  connect(edJobTitle, &QLineEdit::textEdited, &owner_, &DiscCopyWizard::setJobTitle);
  // Signals sent before the connections above were missed, so both views are filled once by hand.
  showSource();
  showConfirmation();
}

QWidget* TfrmMain::buildSource() {
  const wizard::Texts& t = owner_.texts();
  gbxStep2 = new QGroupBox(t.own("Step2.GroupBox.Caption", "Settings"));
  cbxLocalDrives = new QComboBox;
  // Keeps the box at least 28 characters wide even while the drive list is empty.
  cbxLocalDrives->setMinimumContentsLength(28);
  cbxLocalDrives->setPlaceholderText(QStringLiteral("No drive outside the robots"));
  txtDiscType = wizard::valueLabel();
  txtDiscTitle = wizard::valueLabel();
  txtSize = wizard::valueLabel();
  // Built on the group box, the layout becomes its own, and the added widgets become its children
  // and are deleted with it.
  auto* form = new QFormLayout(gbxStep2);
  form->addRow(t.own("Step2.Label.SelectSource.Caption", "Select Source Drive:"), cbxLocalDrives);
  form->addRow(t.own("Step2.Label.DiscType.Caption", "Disc Type:"), txtDiscType);
  form->addRow(t.own("Step2.Label.DiscTitle.Caption", "Disc Title:"), txtDiscTitle);
  form->addRow(t.own("Step2.Label.DiscSzie.Caption", "Disc Szie:"), txtSize);
  return wizard::groupPage(gbxStep2);
}

QWidget* TfrmMain::buildConfirm() {
  const wizard::Texts& t = owner_.texts();
  gbxStep4 = new QGroupBox(t.own("Step4.GroupBox.Caption", "Confirm Settings"));
  txtConfirmAutoloader = wizard::valueLabel();
  txtConfirmType = wizard::valueLabel();
  txtConfirmTitle = wizard::valueLabel();
  txtConfirmCopies = wizard::valueLabel();
  txtConfirmSpeed = wizard::valueLabel();
  txtLabeling = wizard::valueLabel();
  edJobTitle = new QLineEdit;
  pgbImage = new QProgressBar;
  pgbImage->setRange(0, 100);
  auto* form = new QFormLayout(gbxStep4);
  form->addRow(t.own("Step4.Label.Autoloader.Caption", "Autoloader:"), txtConfirmAutoloader);
  form->addRow(t.own("Step2.Label.DiscType.Caption", "Disc Type:"), txtConfirmType);
  form->addRow(t.own("Step2.Label.DiscTitle.Caption", "Disc Title:"), txtConfirmTitle);
  form->addRow(t.own("Step3.Label.Copies.Caption", "Copies:"), txtConfirmCopies);
  form->addRow(t.own("Step3.Label.Speed.Caption", "Burning Speed:"), txtConfirmSpeed);
  form->addRow(t.own("Step4.Label.Labeling.Caption", "Labeling:"), txtLabeling);
  form->addRow(t.own("Step4.Label.JobTitle.Caption", "Job Title:"), edJobTitle);
  form->addRow(t.own("Step4.Label.CreateImage.Caption", "Create Image:"), pgbImage);
  return wizard::groupPage(gbxStep4);
}

void TfrmMain::showSource() {
  const SourceView& s = owner_.source();
  {
    // Refilling and reselecting stay silent until this scope ends.
    const QSignalBlocker quiet(cbxLocalDrives);
    if (cbxLocalDrives->count() != s.drives.size()) {
      cbxLocalDrives->clear();
      cbxLocalDrives->addItems(s.drives);
    }
    // Set after the refill, because clear() drops the selection; -1 leaves no drive selected.
    cbxLocalDrives->setCurrentIndex(s.index);
  }
  txtDiscType->setText(s.reading ? QStringLiteral("Reading the disc...") : s.discType);
  txtDiscTitle->setText(s.discTitle);
  txtSize->setText(s.size);
}

void TfrmMain::showConfirmation() {
  const Confirmation c = owner_.confirmation();
  txtConfirmAutoloader->setText(c.autoloader);
  txtConfirmType->setText(c.discType);
  txtConfirmTitle->setText(orNone(c.discTitle, "(no volume label)"));
  txtConfirmCopies->setText(c.copies);
  txtConfirmSpeed->setText(c.speed);
  txtLabeling->setText(orNone(c.labeling, "No label"));
  // Grab progress has no refresh of its own here: it shows when one of the signals connected to
  // this method arrives, so a reported 40 puts the bar at 40 of 100.
  pgbImage->setValue(owner_.grabPercent());
  // setText moves the cursor to the end, so an unchanged title is left alone and a refresh does
  // not disturb someone typing in the middle of it.
  if (edJobTitle->text() != owner_.settings().jobTitle)
    edJobTitle->setText(owner_.settings().jobTitle);
}

}  // namespace morvet
