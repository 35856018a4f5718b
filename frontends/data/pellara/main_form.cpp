// The data-disc wizard's window; see main_form.h.
#include "frontends/data/pellara/main_form.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "frame/icons/suite_icons.h"
#include "frame/wizard/forms/step_widgets.h"
#include "frontends/data/pellara/adding_dialog.h"
#include "frontends/data/pellara/explorer_form.h"
#include "frontends/data/pellara/span_mode_dialog.h"
#include "frontends/data/wizard/data_disc_wizard.h"

namespace pellara {
namespace {

using wizard::groupPage;
using wizard::valueLabel;

}  // namespace

// Builds the wizard's format, burn settings and confirmation pages and keeps them in step with
// DataDiscWizard, which holds the values. User input goes straight to the owner's slots, and the
// owner's signals lead back to showSettings and showConfirmation, which copy its state into the
// widgets. The compilation window is created here too and takes this window's place when the
// session says so. It must exist before the adding dialog, which is given a pointer to it, and
// before wire, which connects to it. The first fill is done directly at the end of the
// constructor.
TfrmMain::TfrmMain(DataDiscWizard& owner, const wizard::WizardCaptions& captions)
    : JobWizardWindow(owner, captions,
                      {QStringLiteral("Orvane Data Project Files (*.O3D)"), QStringLiteral("O3D")}),
      owner_(owner) {
  setWindowIcon(icons::disc());
  const wizard::Texts& t = owner_.texts();
  addStepPage(3, buildFormat());
  addStepPage(5, buildBurnSettings({t.own("Step3.GroupBox.Caption", "Burn Settings"),
                                    t.own("Step3.Label.Speed.Caption", "Burning Speed:"),
                                    t.own("Step3.Label.Copies.Caption", "Copies:"),
                                    t.own("Step3.CheckBox.Print.Caption", "Print Label")}));
  gbxStep5 = gbxBurnSettings;
  addStepPage(6, buildConfirm());
  frmExplorer = std::make_unique<TfrmExplorer>(owner.session(), owner, captions, this);
  frmDropping = new TfrmDropping(owner.session(), frmExplorer.get());
  frmSpanMode = new TfrmSpanMode(owner.spanMode(), this);
  wire();
  showSettings();
  showConfirmation();
}

// Defined here because the header only declares TfrmExplorer, and the unique_ptr needs the full
// type to delete it. The explorer is also a Qt child of this window; the unique_ptr deletes it
// first, which takes it off the parent's list, so it is not deleted twice.
TfrmMain::~TfrmMain() = default;

QWidget* TfrmMain::buildFormat() {
  const wizard::Texts& t = owner_.texts();
  gbxStep3F = new QGroupBox(t.own("Step2.GroupBox.Caption", "Select Format"));
  cbxDiscType = new QComboBox;
  cbxFornat = new QComboBox;
  // The file systems are filled in once, and their order matters because the row number is what
  // chooseFileSystem receives. The disc types can change, so showSettings fills that box.
  cbxFornat->addItems(DataDiscWizard::fileSystems());
  edDiscTitle = new QLineEdit;
  // Text beyond 128 characters is cut, whether typed or set by showSettings.
  edDiscTitle->setMaxLength(128);
  auto* form = new QFormLayout(gbxStep3F);
  form->setVerticalSpacing(12);
  form->addRow(t.own("Step2.Label.DiscType.Caption", "Disc Type:"), cbxDiscType);
  form->addRow(t.own("Step2.Label.DiscFormat.Caption", "Disc Format:"), cbxFornat);
  form->addRow(t.own("Step2.Label.DiscTitle.Caption", "Disc Title:"), edDiscTitle);
  return groupPage(gbxStep3F);
}

// The labels start without values and are filled by showConfirmation. The job title is the one
// field edited on this page, and showSettings fills it.
QWidget* TfrmMain::buildConfirm() {
  const wizard::Texts& t = owner_.texts();
  gbxStep6 = new QGroupBox(t.own("Step4.GroupBox.Caption", "Confirm Setting"));
  txtAutoloader = valueLabel();
  txtStep6DiscType = valueLabel();
  txtStep6DiscTitle = valueLabel();
  txtStep6Copies = valueLabel();
  txtStep6Speed = valueLabel();
  txtStep6Print = valueLabel();
  edJobTitle = new QLineEdit;
  auto* form = new QFormLayout(gbxStep6);
  form->addRow(t.own("Step4.Label.Autoloader.Caption", "Autoloader:"), txtAutoloader);
  form->addRow(t.own("Step4.Label.DiscType.Caption", "Disc Type:"), txtStep6DiscType);
  form->addRow(t.own("Step4.Label.DiscTitle.Caption", "Disc Title:"), txtStep6DiscTitle);
  form->addRow(t.own("Step4.Label.Copies.Caption", "Copies:"), txtStep6Copies);
  form->addRow(t.own("Step4.Label.Speed.Caption", "Speed:"), txtStep6Speed);
  form->addRow(t.own("Step4.Label.Labeling.Caption", "Labeling:"), txtStep6Print);
  form->addRow(t.own("Step4.Label.JobTitle.Caption", "Job Title:"), edJobTitle);
  return groupPage(gbxStep6);
}

void TfrmMain::wire() {
  // activated and textEdited fire only for the user's own input, so values written by showSettings
  // do not come back to the owner as new choices.
  connect(cbxDiscType, &QComboBox::activated, &owner_, &DataDiscWizard::chooseDiscType);
  connect(cbxFornat, &QComboBox::activated, &owner_, &DataDiscWizard::chooseFileSystem);
  connect(edDiscTitle, &QLineEdit::textEdited, &owner_, &DataDiscWizard::setDiscTitle);
  connect(edJobTitle, &QLineEdit::textEdited, &owner_, &DataDiscWizard::setJobTitle);
  connect(&owner_, &DataDiscWizard::autoloaderChanged, this, &TfrmMain::showSettings);
  connect(&owner_, &DataDiscWizard::settingsChanged, this, [this] {
    showSettings();
    showConfirmation();
  });
  connect(&owner_, &DataDiscWizard::stepChanged, this, &TfrmMain::showConfirmation);
  connect(&owner_.session(), &compilation::CompilationSession::shownChanged, this,
          &TfrmMain::showCompilation);
  // Closing hides the compilation window directly and not through showInsteadOf, which would bring
  // the wizard back.
  connect(&owner_, &DataDiscWizard::closed, frmExplorer.get(), &QWidget::hide);
}

void TfrmMain::showSettings() {
  const auto& s = owner_.settings();
  // Clearing and refilling the boxes changes their current index several times; the blockers keep
  // those steps from being signalled.
  const QSignalBlocker a(cbxDiscType), b(cbxFornat);
  cbxDiscType->clear();
  for (const QString& type : owner_.discTypes()) cbxDiscType->addItem(icons::disc(), type);
  cbxDiscType->setCurrentIndex(owner_.discTypeIndex());
  cbxFornat->setCurrentIndex(owner_.fileSystemIndex());
  // setText moves the cursor to the end, so the field is written only when its text differs.
  // Typing in the middle of a title therefore keeps its place when the same text comes back from
  // the owner.
  if (edDiscTitle->text() != s.discTitle) edDiscTitle->setText(s.discTitle);
  if (edJobTitle->text() != s.jobTitle) edJobTitle->setText(s.jobTitle);
}

void TfrmMain::showConfirmation() {
  const Confirmation c = owner_.confirmation();
  txtAutoloader->setText(c.autoloader);
  txtStep6DiscType->setText(c.discType);
  txtStep6DiscTitle->setText(c.discTitle);
  txtStep6Copies->setText(c.copies);
  txtStep6Speed->setText(c.speed);
  txtStep6Print->setText(c.labeling.isEmpty() ? QStringLiteral("No label") : c.labeling);
}

void TfrmMain::showCompilation(bool shown) { frmExplorer->showInsteadOf(*this, shown); }

}  // namespace pellara
