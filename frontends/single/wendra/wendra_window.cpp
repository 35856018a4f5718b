// Wendra's window; see wendra_window.h.
#include "frontends/single/wendra/wendra_window.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace wendra {

// Builds the settings page and the run list's titles, with the controls first filled from the
// owner's values. After that the flow turns round: a change in a control calls settingsChanged,
// which writes the settings back to the owner, where the run picks them up.
TfrmMain::TfrmMain(WendraApp& owner, const wizard::WizardCaptions& captions)
    : CycleWindow(owner, captions, 2, {}), owner_(owner) {
  const wizard::Texts& t = owner.texts();
  setWindowTitle(QStringLiteral("Erase Disc"));
  auto* gbxStep2 = new QGroupBox(t.own("Step2.GroupBox.Caption", "Settings"));
  rbtnAllDiscs = new QRadioButton(t.own("Step2.Radio.AllDiscs.Caption",
                                        "Erase all discs in the input bin."));
  rbtnCustomDiscs = new QRadioButton(t.own("Step2.Radio.CustomDiscs.Caption",
                                           "Assign the number of discs to erase."));
  cseDiscs = new QSpinBox;
  // The range comes before the value, because setValue clamps to the range in force: with the spin
  // box's default maximum of 99, a count of 150 would become 99.
  cseDiscs->setRange(1, 999);
  cseDiscs->setValue(owner.cseDiscs);
  rbtnAllDiscs->setChecked(owner.rbtnAllDiscs);
  rbtnCustomDiscs->setChecked(!owner.rbtnAllDiscs);
  cseDiscs->setEnabled(!owner.rbtnAllDiscs);
  cbxEraseType = new QComboBox;
  // The order matters: the item's index is stored as the owner's cbxEraseType, 0 fast and 1 full.
  cbxEraseType->addItems({WendraApp::methodText(0), WendraApp::methodText(1)});
  cbxEraseType->setCurrentIndex(owner.cbxEraseType);
  auto* pnlline = new QFrame;
  pnlline->setFrameShape(QFrame::HLine);
  pnlline->setFrameShadow(QFrame::Sunken);

  auto* grid = new QGridLayout(gbxStep2);
  grid->addWidget(new QLabel(t.own("Step2.Label.DiscsToErase.Caption", "Discs to Erase:")), 0, 0,
                  1, 2);
  grid->addWidget(rbtnAllDiscs, 1, 0, 1, 2);
  grid->addWidget(rbtnCustomDiscs, 2, 0);
  grid->addWidget(cseDiscs, 2, 1);
  grid->addWidget(pnlline, 3, 0, 1, 2);
  grid->addWidget(new QLabel(t.own("Step2.Label.EraseType.Caption", "Erase Method:")), 4, 0);
  grid->addWidget(cbxEraseType, 4, 1);
  // Empty row 5 takes the spare height and keeps the controls together at the top.
  grid->setRowStretch(5, 1);
  grid->setColumnStretch(0, 1);
  addStepPage(1, gbxStep2);

  // The owner's two row columns, disc type and method, appear here as columns 1 and 2, between the
  // number and the status.
  runPage->lvStepReport->setHeaderLabels({t.own("Step3.ListColumn.Number.Caption", "No."),
                                          t.own("Step3.ListColumn.DiscType.Caption", "Disc Type"),
                                          t.own("Step3.ListColumn.EraseMethod.Caption", "Method"),
                                          t.own("Step3.ListColumn.Status.Caption", "Status")});

  // Connected last, so filling the controls above does not write half-set values back to the
  // owner. One radio button is enough: the two exclude each other, so choosing either toggles this
  // one.
  connect(rbtnAllDiscs, &QRadioButton::toggled, this, &TfrmMain::settingsChanged);
  connect(cseDiscs, &QSpinBox::valueChanged, this, &TfrmMain::settingsChanged);
  connect(cbxEraseType, &QComboBox::currentIndexChanged, this, &TfrmMain::settingsChanged);
}

void TfrmMain::settingsChanged() {
  cseDiscs->setEnabled(rbtnCustomDiscs->isChecked());
  owner_.setDiscCount(rbtnAllDiscs->isChecked(), cseDiscs->value());
  owner_.cbxEraseType = cbxEraseType->currentIndex();
}

}  // namespace wendra
