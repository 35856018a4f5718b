// Brenlo's window; see brenlo_window.h.
#include "frontends/single/brenlo/brenlo_window.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>

namespace brenlo {

// Builds the settings step and the report columns on top of the base window, then keeps the
// owner's fields in step with the widgets. Values flow from the owner into the widgets once, here,
// and afterwards from the widgets back through settingsChanged. The signals are connected last, so
// that filling the widgets does not write half-built settings to the owner.
TfrmMain::TfrmMain(BrenloApp& owner, const wizard::WizardCaptions& captions)
    : SavingWindow(owner, captions,
                   "Please select the path to save the disc files/folders.\nYou can select "
                   "more than one output path to avoid out of HDD space."),
      owner_(owner) {
  const wizard::Texts& t = owner.texts();
  ckbCreateSubFolders = new QCheckBox(
      t.own("Step3.CheckBox.CreateDirectory.Caption", "Create sub-directory for each disc"));
  ckbCreateSubFolders->setChecked(owner.ckbCreateSubFolders);
  ckbOverWriteExistingFiles =
      new QCheckBox(t.own("Step3.CheckBox.OverWrite.Caption", "Overwrite existing files"));
  // Overwriting has a meaning only when discs share the saving path; a folder per disc is always a
  // new one.
  ckbOverWriteExistingFiles->setEnabled(!owner.ckbCreateSubFolders);
  cseDelayTime = new QSpinBox;
  // The same range to which ReadDelaySetting clamps, so a stored value is shown unchanged.
  cseDelayTime->setRange(0, 999);
  cseDelayTime->setSuffix(QStringLiteral(" s"));
  cseDelayTime->setValue(owner.cseDelayTime);
  auto* grid = new QGridLayout(gbxStep3);
  grid->addWidget(new QLabel(t.own("Step3.Label.DiscsToRead.Caption", "Disc to read:")), 0, 0, 1, 2);
  grid->addWidget(rbtnAllDiscs, 1, 0, 1, 2);
  grid->addWidget(rbtnCustomDiscs, 2, 0);
  grid->addWidget(cseDiscs, 2, 1);
  grid->addWidget(ckbCreateSubFolders, 3, 0, 1, 2);
  grid->addWidget(ckbOverWriteExistingFiles, 4, 0, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("Delay Time")), 5, 0);
  grid->addWidget(cseDelayTime, 5, 1);
  // The empty row below the last setting takes the spare height and keeps the others together at
  // the top.
  grid->setRowStretch(6, 1);
  grid->setColumnStretch(0, 1);

  // The owner's columns 0, 1 and 2 are title, size and folder; they stand one place further right
  // here, after the number.
  runPage->lvStepReport->setHeaderLabels({t.own("Step4.ListColumn.Number.Caption", "No."),
                                          t.own("Step4.ListColumn.DiscTitle.Caption", "Disc Title"),
                                          t.own("Step4.ListColumn.DiscSize.Caption", "Disc Size"),
                                          t.own("Step4.ListColumn.Folder.Caption", "Saved In"),
                                          t.own("Step4.ListColumn.Status.Caption", "Status")});
  for (QSpinBox* spin : {cseDiscs, cseDelayTime})
    connect(spin, &QSpinBox::valueChanged, this, &TfrmMain::settingsChanged);
  // The second radio button needs no connection, since choosing it switches this one off and that
  // is a toggle too.
  for (QAbstractButton* button :
       std::initializer_list<QAbstractButton*>{rbtnAllDiscs, ckbCreateSubFolders, ckbOverWriteExistingFiles})
    connect(button, &QAbstractButton::toggled, this, &TfrmMain::settingsChanged);
}

// Reads every widget whichever one changed, so the owner gets a consistent set. The enabling comes
// first because the overwrite value below depends on it.
void TfrmMain::settingsChanged() {
  cseDiscs->setEnabled(rbtnCustomDiscs->isChecked());
  ckbOverWriteExistingFiles->setEnabled(!ckbCreateSubFolders->isChecked());
  owner_.setDiscCount(rbtnAllDiscs->isChecked(), cseDiscs->value());
  owner_.ckbCreateSubFolders = ckbCreateSubFolders->isChecked();
  // A tick in the greyed box counts as off. The box keeps its tick, so overwriting returns when
  // the folder option is switched off again.
  owner_.ckbOverWriteExistingFiles =
      ckbOverWriteExistingFiles->isEnabled() && ckbOverWriteExistingFiles->isChecked();
  owner_.cseDelayTime = cseDelayTime->value();
}

}  // namespace brenlo
