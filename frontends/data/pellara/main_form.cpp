// The data-disc wizard's window; see main_form.h.
#include "frontends/data/pellara/main_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "frame/icons/suite_icons.h"
#include "frontends/data/pellara/adding_dialog.h"
#include "frontends/data/pellara/burn_options_dialog.h"
#include "frontends/data/pellara/explorer_form.h"
#include "frontends/data/pellara/label_hook.h"
#include "frontends/data/pellara/span_mode_dialog.h"
#include "frontends/data/wizard/data_disc_wizard.h"
#include "labels/print/dialogs/forms/print_popup_form.h"
#include "labels/print/dialogs/forms/probe_wait.h"
#include "platform/core/files.h"
#include "suite/suite_folders.h"

namespace pellara {
namespace {

const QString kProjectFilter = QStringLiteral("Orvane Data Project Files (*.O3D)");

QLabel* valueLabel() {
  auto* label = new QLabel;
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  label->setWordWrap(true);
  return label;
}

QWidget* page(QGroupBox* group) {
  auto* widget = new QWidget;
  auto* layout = new QVBoxLayout(widget);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(group);
  layout->addStretch(1);
  return widget;
}

}  // namespace

TfrmMain::TfrmMain(DataDiscWizard& owner, const wizard::WizardCaptions& captions)
    : WizardWindow(owner, captions), owner_(owner) {
  setWindowIcon(icons::disc());
  addStepPage(3, buildFormat());
  addStepPage(5, buildSettings());
  addStepPage(6, buildConfirm());
  btnPrint->setText(captions.print);
  btnAdvancedBurn->setText(captions.advanced);
  frmExplorer = std::make_unique<TfrmExplorer>(owner, captions);
  frmAdvaced = new TfrmAdvaced(owner.burnOptions(), captions.cancel, this);
  frmDropping = new TfrmDropping(owner, frmExplorer.get());
  labelHook = std::make_unique<LabelHook>(owner, plat::programPath().parent_path() / "Template");
  labelHook->host().settledPrinterType = [this] {
    return labelforms::waitForPrinterType([this] { return labelHook->probe().armed(); },
                                          [this] { return labelHook->probe().printerType(); });
  };
  frmPrintPopup =
      std::make_unique<labelforms::TfrmPrintPopup>(labelHook->source(), labelHook->host(), this);
  frmSpanMode = new TfrmSpanMode(owner.spanMode(), this);
  wire();
  showSettings();
  showConfirmation();
}

TfrmMain::~TfrmMain() = default;

QWidget* TfrmMain::buildFormat() {
  const wizard::Texts& t = owner_.texts();
  gbxStep3F = new QGroupBox(t.own("Step2.GroupBox.Caption", "Select Format"));
  cbxDiscType = new QComboBox;
  cbxFornat = new QComboBox;
  cbxFornat->addItems(DataDiscWizard::fileSystems());
  edDiscTitle = new QLineEdit;
  edDiscTitle->setMaxLength(128);
  auto* form = new QFormLayout(gbxStep3F);
  form->setVerticalSpacing(12);
  form->addRow(t.own("Step2.Label.DiscType.Caption", "Disc Type:"), cbxDiscType);
  form->addRow(t.own("Step2.Label.DiscFormat.Caption", "Disc Format:"), cbxFornat);
  form->addRow(t.own("Step2.Label.DiscTitle.Caption", "Disc Title:"), edDiscTitle);
  return page(gbxStep3F);
}

QWidget* TfrmMain::buildSettings() {
  const wizard::Texts& t = owner_.texts();
  gbxStep5 = new QGroupBox(t.own("Step3.GroupBox.Caption", "Burn Settings"));
  cbxWriteSpeed = new QComboBox;
  cseCopies = new QSpinBox;
  cseCopies->setRange(1, 999);
  btnPrint = new QPushButton(icons::printer(), QString());
  btnPrint->setEnabled(false);
  ckbPrint = new QCheckBox(t.own("Step3.CheckBox.Print.Caption", "Print Label"));
  txtLabelSource = valueLabel();
  btnAdvancedBurn = new QPushButton;
  auto* label = new QHBoxLayout;
  label->addWidget(btnPrint);
  label->addWidget(ckbPrint);
  label->addStretch(1);
  auto* form = new QFormLayout(gbxStep5);
  form->setVerticalSpacing(12);
  form->addRow(t.own("Step3.Label.Speed.Caption", "Burning Speed:"), cbxWriteSpeed);
  form->addRow(t.own("Step3.Label.Copies.Caption", "Copies:"), cseCopies);
  form->addRow(QString(), label);
  form->addRow(QString(), txtLabelSource);
  auto* advanced = new QHBoxLayout;
  advanced->addWidget(btnAdvancedBurn);
  advanced->addStretch(1);
  form->addRow(QString(), advanced);
  return page(gbxStep5);
}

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
  return page(gbxStep6);
}

void TfrmMain::wire() {
  connect(cbxDiscType, &QComboBox::activated, &owner_, &DataDiscWizard::chooseDiscType);
  connect(cbxFornat, &QComboBox::activated, &owner_, &DataDiscWizard::chooseFileSystem);
  connect(edDiscTitle, &QLineEdit::textEdited, &owner_, &DataDiscWizard::setDiscTitle);
  connect(cbxWriteSpeed, &QComboBox::textActivated, &owner_, &DataDiscWizard::chooseSpeed);
  connect(cseCopies, &QSpinBox::valueChanged, &owner_, &DataDiscWizard::setCopies);
  connect(ckbPrint, &QCheckBox::clicked, &owner_, &DataDiscWizard::setPrintLabel);
  connect(edJobTitle, &QLineEdit::textEdited, &owner_, &DataDiscWizard::setJobTitle);
  connect(btnAdvancedBurn, &QPushButton::clicked, this, [this] {
    owner_.showingBurnOptions();
    frmAdvaced->activate();
    if (frmAdvaced->exec() == QDialog::Accepted) owner_.acceptBurnOptions();
  });
  connect(btnPrint, &QPushButton::clicked, this, &TfrmMain::btnPrintClick);
  connect(&owner_, &DataDiscWizard::autoloaderChanged, this, &TfrmMain::showSettings);
  connect(btnSaveJob, &QPushButton::clicked, this, &TfrmMain::btnSaveJobClick);
  connect(btnOpenJob, &QPushButton::clicked, this, &TfrmMain::btnOpenJobClick);
  connect(&owner_, &DataDiscWizard::settingsChanged, this, [this] {
    showSettings();
    showConfirmation();
  });
  connect(&owner_, &DataDiscWizard::stepChanged, this, &TfrmMain::showConfirmation);
  connect(&owner_, &DataDiscWizard::compilationShownChanged, this, &TfrmMain::showCompilation);
  connect(&owner_, &DataDiscWizard::buttonsChanged, this, [this] {
    const bool busy = owner_.handingOver();
    if (busy && !QApplication::overrideCursor())
      QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (!busy && QApplication::overrideCursor())
      QApplication::restoreOverrideCursor();
  });
  connect(&owner_, &DataDiscWizard::closed, frmExplorer.get(), &QWidget::hide);
}

void TfrmMain::showSettings() {
  const auto& s = owner_.settings();
  const QSignalBlocker a(cbxDiscType), b(cbxFornat), c(cbxWriteSpeed), d(cseCopies);
  cbxDiscType->clear();
  for (const QString& type : owner_.discTypes()) cbxDiscType->addItem(icons::disc(), type);
  cbxDiscType->setCurrentIndex(owner_.discTypeIndex());
  cbxFornat->setCurrentIndex(owner_.fileSystemIndex());
  if (edDiscTitle->text() != s.discTitle) edDiscTitle->setText(s.discTitle);
  cbxWriteSpeed->clear();
  cbxWriteSpeed->addItems(owner_.speeds());
  cbxWriteSpeed->setCurrentText(s.speed);
  cseCopies->setValue(s.copies);
  btnPrint->setEnabled(owner_.printAllowed() && !owner_.autoloaderView().printers.isEmpty());
  ckbPrint->setEnabled(owner_.printAllowed() && !owner_.labelPath().isEmpty());
  ckbPrint->setChecked(owner_.printChosen());
  txtLabelSource->setText(owner_.labelPath().isEmpty()
                              ? QStringLiteral("No label chosen.")
                              : QStringLiteral("Label: %1").arg(owner_.labelPath()));
  if (edJobTitle->text() != s.jobTitle) edJobTitle->setText(s.jobTitle);
}

void TfrmMain::showConfirmation() {
  const Confirmation c = owner_.confirmation();
  txtAutoloader->setText(c.autoloader);
  txtStep6DiscType->setText(c.discType);
  txtStep6DiscTitle->setText(c.discTitle);
  txtStep6Copies->setText(c.copies);
  txtStep6Speed->setText(c.speed);
  txtStep6Print->setText(c.print.isEmpty() ? QStringLiteral("No label") : c.print);
}

void TfrmMain::showCompilation(bool shown) {
  if (shown) {
    frmExplorer->move(geometry().center() - frmExplorer->rect().center());
    frmExplorer->show();
    frmExplorer->raise();
    hide();
  } else {
    frmExplorer->hide();
    show();
  }
}

// The project file the user chooses in the project dialog, or "" on Cancel.
std::string TfrmMain::chooseProject(bool save) {
  QFileDialog dialog(this, QString(), QString::fromStdString(suite::suiteFolders().myJobs.string()),
                     kProjectFilter);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  if (!save) dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setDefaultSuffix(QStringLiteral("O3D"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first().toStdString();
}

void TfrmMain::btnPrintClick() {
  labelHook->btnPrintClick();
  frmPrintPopup->exec();
}

void TfrmMain::btnSaveJobClick() {
  if (const std::string file = chooseProject(true); !file.empty()) owner_.saveProject(file);
}

void TfrmMain::btnOpenJobClick() {
  if (const std::string file = chooseProject(false); !file.empty()) owner_.openProject(file);
}

}  // namespace pellara
