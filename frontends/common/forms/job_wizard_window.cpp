// The job-writing wizard's window; see job_wizard_window.h.
#include "frontends/common/forms/job_wizard_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "frame/icons/suite_icons.h"
#include "frontends/common/forms/burn_options_dialog.h"
#include "frontends/common/job_wizard.h"
#include "frontends/common/label_hook.h"
#include "labels/print/dialogs/forms/print_popup_form.h"
#include "labels/print/dialogs/forms/probe_wait.h"
#include "platform/core/files.h"
#include "suite/suite_folders.h"

namespace frontends {

// Builds the two dialogs of the window and the label hook, then wires the project buttons and the
// busy cursor. The burn settings are not made here but in buildBurnSettings. The owner is held by
// reference and must outlive the window.
JobWizardWindow::JobWizardWindow(JobWizard& owner, const wizard::WizardCaptions& captions,
                                 ProjectFiles files)
    : WizardWindow(owner, captions), owner_(owner), captions_(captions), files_(std::move(files)) {
  frmAdvaced = new TfrmAdvaced(owner.burnOptions(), captions.cancel, this);
  labelHook = std::make_unique<LabelHook>(owner, plat::programPath().parent_path() / "Template");
  // Passes two callables instead of two values, so the probe's state can be read afresh while the
  // wait goes on.
  labelHook->host().settledPrinterType = [this] {
    return labelforms::waitForPrinterType([this] { return labelHook->probe().armed(); },
                                          [this] { return labelHook->probe().printerType(); });
  };
  // Made after the hook, since it takes the hook's source and host.
  frmPrintPopup =
      std::make_unique<labelforms::TfrmPrintPopup>(labelHook->source(), labelHook->host(), this);
  connect(btnSaveJob, &QPushButton::clicked, this, &JobWizardWindow::btnSaveJobClick);
  connect(btnOpenJob, &QPushButton::clicked, this, &JobWizardWindow::btnOpenJobClick);
  // The hourglass while the job is written and handed over.
  connect(&owner_, &JobWizard::buttonsChanged, this, [this] {
    // Override cursors stack in Qt, and buttonsChanged may come several times during one handover.
    // Setting the cursor only when none is set keeps the stack one deep, so a single restore ends
    // it.
    const bool busy = owner_.handingOver();
    if (busy && !QApplication::overrideCursor())
      QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (!busy && QApplication::overrideCursor())
      QApplication::restoreOverrideCursor();
  });
}

// Defaulted here, where the included headers make LabelHook and TfrmPrintPopup complete types, as
// deleting them through a unique_ptr requires.
JobWizardWindow::~JobWizardWindow() = default;

// Creates the settings controls and links them both ways: the user's changes go to the owner, and
// the owner's signals lead to showBurnSettings. The returned page has no parent yet, so the caller
// must place it in a window or delete it.
QWidget* JobWizardWindow::buildBurnSettings(const BurnSettingsTexts& texts) {
  gbxBurnSettings = new QGroupBox(texts.group);
  cbxWriteSpeed = new QComboBox;
  cseCopies = new QSpinBox;
  // The spin box clamps to this range, so a count of 0 given by code would show as 1.
  cseCopies->setRange(1, 999);
  btnPrint = new QPushButton(icons::printer(), captions_.print);
  btnPrint->setEnabled(false);
  ckbPrint = new QCheckBox(texts.print);
  txtLabelSource = new QLabel;
  txtLabelSource->setTextInteractionFlags(Qt::TextSelectableByMouse);
  txtLabelSource->setWordWrap(true);
  btnAdvancedBurn = new QPushButton(captions_.advanced);
  auto* label = new QHBoxLayout;
  label->addWidget(btnPrint);
  label->addWidget(ckbPrint);
  label->addStretch(1);
  auto* form = new QFormLayout(gbxBurnSettings);
  form->setVerticalSpacing(12);
  form->addRow(texts.speed, cbxWriteSpeed);
  form->addRow(texts.copies, cseCopies);
  form->addRow(QString(), label);
  form->addRow(QString(), txtLabelSource);
  auto* advanced = new QHBoxLayout;
  advanced->addWidget(btnAdvancedBurn);
  advanced->addStretch(1);
  form->addRow(QString(), advanced);

  // textActivated fires only on a user's choice, so refilling the list does not call chooseSpeed.
  // The valueChanged below also fires for changes made by code, which is why showBurnSettings
  // blocks it.
  connect(cbxWriteSpeed, &QComboBox::textActivated, &owner_, &JobWizard::chooseSpeed);
  connect(cseCopies, &QSpinBox::valueChanged, &owner_, &JobWizard::setCopies);
  connect(ckbPrint, &QCheckBox::clicked, &owner_, &JobWizard::setPrintLabel);
  connect(btnPrint, &QPushButton::clicked, this, &JobWizardWindow::btnPrintClick);
  connect(btnAdvancedBurn, &QPushButton::clicked, this, [this] {
    // The owner goes first, because activate() copies the options' settings, such as whether
    // verify is offered, into the controls. After a Cancel the owner is not called, and the stored
    // choices stay as they were.
    owner_.showingBurnOptions();
    frmAdvaced->activate();
    if (frmAdvaced->exec() == QDialog::Accepted) owner_.acceptBurnOptions();
  });
  connect(&owner_, &JobWizard::settingsChanged, this, &JobWizardWindow::showBurnSettings);
  connect(&owner_, &JobWizard::autoloaderChanged, this, &JobWizardWindow::showBurnSettings);

  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(gbxBurnSettings);
  layout->addStretch(1);
  // The first fill; the signals connected above report later changes only.
  showBurnSettings();
  return page;
}

void JobWizardWindow::showBurnSettings() {
  // Before buildBurnSettings has run there are no controls to fill.
  if (!gbxBurnSettings) return;
  const JobSettings& s = owner_.settings();
  // Held until the method returns; otherwise setValue would send the shown count back to the owner
  // through setCopies.
  const QSignalBlocker a(cbxWriteSpeed), b(cseCopies);
  cbxWriteSpeed->clear();
  cbxWriteSpeed->addItems(owner_.speeds());
  // Selects only a speed that is in the list; for another one the first entry stays shown, and the
  // owner's setting is not touched.
  cbxWriteSpeed->setCurrentText(s.speed);
  cseCopies->setValue(s.copies);
  // The button needs a printer, the box a chosen label, so one can be enabled without the other.
  btnPrint->setEnabled(owner_.printAllowed() && !owner_.autoloaderView().printers.isEmpty());
  ckbPrint->setEnabled(owner_.printAllowed() && !owner_.labelPath().isEmpty());
  ckbPrint->setChecked(owner_.printChosen());
  txtLabelSource->setText(owner_.labelPath().isEmpty()
                              ? QStringLiteral("No label chosen.")
                              : QStringLiteral("Label: %1").arg(owner_.labelPath()));
}

// The project file the user chooses in the project dialog, or "" on Cancel.
std::string JobWizardWindow::chooseProject(bool save) {
  QFileDialog dialog(this, QString(), QString::fromStdString(suite::suiteFolders().myJobs.string()),
                     files_.filter);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Only opening demands an existing file; saving must accept a new name.
  if (!save) dialog.setFileMode(QFileDialog::ExistingFile);
  // Added when the typed name has no suffix.
  dialog.setDefaultSuffix(files_.suffix);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first().toStdString();
}

// The hook handles the click before the popup opens, as exec() returns only once the popup is
// closed.
void JobWizardWindow::btnPrintClick() {
  labelHook->btnPrintClick();
  frmPrintPopup->exec();
}

// An empty name means Cancel, and the owner is then not asked to save anything.
void JobWizardWindow::btnSaveJobClick() {
  if (const std::string file = chooseProject(true); !file.empty()) owner_.saveProject(file);
}

void JobWizardWindow::btnOpenJobClick() {
  if (const std::string file = chooseProject(false); !file.empty()) owner_.openProject(file);
}

}  // namespace frontends
