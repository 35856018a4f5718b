// The data-to-image program's window; see main_form.h.
#include "frontends/image/nollis/main_form.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "frame/icons/suite_icons.h"
#include "frame/wizard/forms/dialog_folders.h"
#include "frame/wizard/forms/step_widgets.h"
#include "frontends/data/pellara/adding_dialog.h"
#include "frontends/data/pellara/explorer_form.h"
#include "frontends/image/nollis/data_to_image.h"

namespace nollis {
// Shows the wizard owner's state and passes the user's input back to it, keeping no settings of
// its own. Edits go to the owner's setters, whose signals return to showSettings and showBuild,
// and these refill the widgets from the owner. The two step pages must be built before the
// connections and the first refresh, since both use their widgets. The compilation window takes
// this window's place whenever the session reports itself shown, and the image path comes through
// chooseImagePath, which can be replaced.
TfrmMain::TfrmMain(DataToImageWizard& owner, const wizard::WizardCaptions& captions)
    : WizardWindow(owner, captions), owner_(owner) {
  setWindowIcon(icons::disc());
  resize(500, 350);
  chooseImagePath = [this] { return saveImageDialog(); };
  QWidget* format = buildFormat();
  addStepPage(kStepFormat, format);
  addStepPage(kStepConfirm, buildConfirm());
  // The owner showed its first step before this window was there (the
  // autoloader page, never shown here, would stand first).
  pages->setCurrentWidget(format);
  frmExplorer = std::make_unique<pellara::TfrmExplorer>(owner.session(), owner, captions, this);
  frmDropping = new pellara::TfrmDropping(owner.session(), frmExplorer.get());
  // textActivated comes from the user's choice and not from setCurrentText, so showSettings can
  // set the box without calling the owner again.
  connect(cbxFornat, &QComboBox::textActivated, &owner_, &DataToImageWizard::chooseFileSystem);
  // textEdited is likewise not sent for setText, which keeps the refresh from looping.
  connect(edDiscTitle, &QLineEdit::textEdited, &owner_, &DataToImageWizard::setDiscTitle);
  connect(btnBrowse, &QPushButton::clicked, this, &TfrmMain::browse);
  connect(&owner_, &DataToImageWizard::imagePathWanted, this, &TfrmMain::browse);
  connect(&owner_, &DataToImageWizard::settingsChanged, this, &TfrmMain::showSettings);
  connect(&owner_, &DataToImageWizard::stepChanged, this, &TfrmMain::showSettings);
  connect(&owner_, &DataToImageWizard::buildChanged, this, &TfrmMain::showBuild);
  connect(&owner_.session(), &compilation::CompilationSession::shownChanged, this,
          &TfrmMain::showCompilation);
  connect(&owner_, &DataToImageWizard::closed, frmExplorer.get(), &QWidget::hide);
  // The owner's earlier signals found no window connected, so both views are filled once here.
  // This also moves the format box from its first item to the owner's default, "UDF".
  showSettings();
  showBuild();
}

// Defined here, where TfrmExplorer is a complete type; the header merely declares it, and
// unique_ptr needs the full type to delete it.
TfrmMain::~TfrmMain() = default;

QWidget* TfrmMain::buildFormat() {
  const wizard::Texts& t = owner_.texts();
  gbxStep1 = new QGroupBox(t.own("Step1.GroupBox.Caption", "Select Format"));
  cbxFornat = new QComboBox;
  // The items are the very strings chooseFileSystem checks against, so a choice made here is
  // accepted.
  cbxFornat->addItems(DataToImageWizard::fileSystems());
  edDiscTitle = new QLineEdit;
  edDiscTitle->setMaxLength(128);
  auto* form = new QFormLayout(gbxStep1);
  form->setVerticalSpacing(12);
  form->addRow(t.own("Step1.Label.DiscFormat.Caption", "Disc Format:"), cbxFornat);
  form->addRow(t.own("Step1.Label.DiscTitle.Caption", "Disc Title:"), edDiscTitle);
  return wizard::groupPage(gbxStep1);
}

QWidget* TfrmMain::buildConfirm() {
  const wizard::Texts& t = owner_.texts();
  gbxStep2 = new QGroupBox(t.own("Step2.GroupBox.Caption", "Confirm Settings"));
  txtFileSystem = wizard::valueLabel();
  txtDiscTitle = wizard::valueLabel();
  txtIsoSize = wizard::valueLabel();
  txtSavePath = wizard::valueLabel();
  // Reserves the height of three text lines for the path.
  txtSavePath->setMinimumHeight(txtSavePath->fontMetrics().lineSpacing() * 3);
  txtSavePath->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  txtBuild = wizard::valueLabel();
  btnBrowse = new QPushButton(t.own("Step2.Button.SaveTo.Caption", "Save To"));
  pgbIsoBuilding = new QProgressBar;
  // Matches the range to which the owner clamps its progress.
  pgbIsoBuilding->setRange(0, 100);
  auto* save = new QHBoxLayout;
  save->addWidget(btnBrowse, 0, Qt::AlignTop);
  save->addWidget(txtSavePath, 1);
  auto* form = new QFormLayout(gbxStep2);
  form->addRow(t.own("Step1.Label.DiscFormat.Caption", "Disc Format:"), txtFileSystem);
  form->addRow(t.own("Step1.Label.DiscTitle.Caption", "Disc Title:"), txtDiscTitle);
  form->addRow(t.own("Step2.Label.IsoSize.Caption", "Total Size:"), txtIsoSize);
  form->addRow(save);
  form->addRow(pgbIsoBuilding);
  form->addRow(txtBuild);
  return wizard::groupPage(gbxStep2);
}

QString TfrmMain::saveImageDialog() {
  QFileDialog dialog(this, QString(), wizard::dialogFolder(wizard::FileKind::Documents),
                     QStringLiteral("Disc Image File (*.iso)"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // A name typed without an extension gets one: "mine" becomes "mine.iso".
  dialog.setDefaultSuffix(QStringLiteral("iso"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // A cancelled dialog gives an empty string, which setImagePath ignores, so the previous path
  // stays.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  // Reached after acceptance only, so cancelling does not change the remembered choice.
  wizard::rememberDialogChoice(wizard::FileKind::Documents, dialog.selectedFiles().first());
  return dialog.selectedFiles().first();
}

void TfrmMain::browse() {
  // Returns before the dialog opens, since setImagePath would refuse the chosen path during a
  // build anyway.
  if (owner_.build() == DataToImageWizard::Build::Running) return;
  owner_.setImagePath(chooseImagePath());
}

void TfrmMain::showSettings() {
  cbxFornat->setCurrentText(owner_.fileSystem());
  // Typing comes back here through settingsChanged. Setting the same text again would move the
  // cursor to the end, so editing in the middle of the title would be disturbed.
  if (edDiscTitle->text() != owner_.discTitle()) edDiscTitle->setText(owner_.discTitle());
  txtFileSystem->setText(owner_.fileSystem());
  txtDiscTitle->setText(owner_.discTitle());
  txtIsoSize->setText(owner_.totalSizeText());
  txtSavePath->setText(owner_.imagePath().isEmpty() ? QStringLiteral("No image file chosen.")
                                                    : owner_.imagePath());
}

void TfrmMain::showBuild() {
  using Build = DataToImageWizard::Build;
  const Build build = owner_.build();
  pgbIsoBuilding->setValue(owner_.progress());
  // A new path can be chosen before a build and after a failed one, where Process may be tried
  // again; a finished image keeps its path.
  btnBrowse->setEnabled(build != Build::Running && build != Build::Done);
  frmAbout->ShowScanProgress(pnlBottom, build == Build::Running);
  setCursor(build == Build::Running ? Qt::BusyCursor : Qt::ArrowCursor);
  // Failed shows just a short line here; the reason is told in the notice from the owner's
  // buildFailed.
  switch (build) {
    case Build::None:
      txtBuild->clear();
      break;
    case Build::Running:
      txtBuild->setText(QStringLiteral("Building the image..."));
      break;
    case Build::Done:
      txtBuild->setText(QStringLiteral("The image is written."));
      break;
    case Build::Failed:
      txtBuild->setText(QStringLiteral("The image was not built."));
      break;
  }
}

// Called for both showing and hiding, so the same call brings this window back when the owner
// leaves the compilation.
void TfrmMain::showCompilation(bool shown) { frmExplorer->showInsteadOf(*this, shown); }

}  // namespace nollis
