// Halvek's window; see halvek_window.h.
#include "frontends/single/halvek/halvek_window.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>

namespace halvek {

// Builds the settings step inside gbxStep3 and keeps its widgets and the owner in agreement. A
// change to the disc choice, the count or the naming box goes through settingsChanged(), which
// copies the widgets into the owner and then has showNames() redraw the list from the owner's
// manualNames. Edits in the list travel the other way, straight into manualNames, so the owner's
// copy is the one that counts.
TfrmMain::TfrmMain(HalvekApp& owner, const wizard::WizardCaptions& captions)
    : SavingWindow(owner, captions,
                   "Please select the path to save the disc image files.\nYou can select "
                   "more than one output path to avoid out of HDD space."),
      owner_(owner) {
  const wizard::Texts& t = owner.texts();
  ckbFileNameAsDiscTitle =
      new QCheckBox(t.own("Step3.CheckBox.NameByTitle.Caption", "Naming the files as disc title."));
  // Set before the signals are connected, so this first tick does not reach settingsChanged().
  ckbFileNameAsDiscTitle->setChecked(true);
  ckbFileNameAsDiscTitle->setEnabled(false);
  lvNamingManually = new QTreeWidget;
  lvNamingManually->setRootIsDecorated(false);
  lvNamingManually->setHeaderLabels({t.own("Step3.ListColumn.FileName.Caption", "File Name"),
                                     t.own("Step3.ListColumn.Number.Caption", "No.")});
  // With the last section's stretch off, the name column takes the spare width and the number
  // column keeps its 96 pixels.
  lvNamingManually->header()->setStretchLastSection(false);
  lvNamingManually->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  lvNamingManually->header()->resizeSection(1, 96);
  btnRefresh = new QPushButton(QIcon::fromTheme(QStringLiteral("view-refresh")),
                               t.own("Step3.Button.Refresh.Caption", "Refresh"));
  auto* grid = new QGridLayout(gbxStep3);
  grid->addWidget(new QLabel(t.own("Step3.Label.DiscsToGrab.Caption", "Disc to Grab:")), 0, 0, 1,
                  3);
  grid->addWidget(rbtnAllDiscs, 1, 0, 1, 3);
  grid->addWidget(rbtnCustomDiscs, 2, 0);
  grid->addWidget(cseDiscs, 2, 1);
  grid->addWidget(ckbFileNameAsDiscTitle, 3, 0, 1, 2);
  grid->addWidget(btnRefresh, 3, 2);
  grid->addWidget(lvNamingManually, 4, 0, 1, 3);
  grid->setRowStretch(4, 1);
  grid->setColumnStretch(0, 1);

  runPage->lvStepReport->setHeaderLabels({QStringLiteral("No."), QStringLiteral("Disc Title"),
                                          QStringLiteral("Saving File"), QStringLiteral("Size"),
                                          QStringLiteral("Status")});
  connect(rbtnAllDiscs, &QRadioButton::toggled, this, &TfrmMain::settingsChanged);
  connect(cseDiscs, &QSpinBox::valueChanged, this, &TfrmMain::settingsChanged);
  connect(ckbFileNameAsDiscTitle, &QCheckBox::toggled, this, &TfrmMain::settingsChanged);
  connect(btnRefresh, &QPushButton::clicked, this, [this] {
    owner_.btnRefreshClick();
    showNames();
  });
  connect(lvNamingManually, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) {
    const int row = lvNamingManually->indexOfTopLevelItem(item);
    // Rows are filled in manualNames order, so a row is its index there; a row of -1 or past the
    // end is ignored. Column 0 is read whichever column changed.
    if (row >= 0 && row < owner_.manualNames.size()) owner_.manualNames[row] = item->text(0);
  });
  showNames();
}

void TfrmMain::settingsChanged() {
  const bool custom = rbtnCustomDiscs->isChecked();
  cseDiscs->setEnabled(custom);
  ckbFileNameAsDiscTitle->setEnabled(custom);
  // If the box was unticked, this emits toggled and runs settingsChanged() once more, nested; that
  // call finds the box ticked and goes no deeper, and the outer one then repeats the same values.
  if (!custom) ckbFileNameAsDiscTitle->setChecked(true);
  owner_.setDiscCount(!custom, cseDiscs->value());
  owner_.ckbFileNameAsDiscTitle = ckbFileNameAsDiscTitle->isChecked();
  // Called after the count and the naming flag are stored, and before showNames(), which reads
  // what the owner now holds.
  owner_.settingsChanged();
  showNames();
}

void TfrmMain::showNames() {
  const bool manual = owner_.namingManually();
  lvNamingManually->setVisible(manual);
  btnRefresh->setVisible(manual);
  // Filling the list, setFlags() included, would otherwise emit itemChanged and run the edit
  // handler for rows nobody edited.
  QSignalBlocker block(lvNamingManually);
  lvNamingManually->clear();
  for (int k = 0; k < owner_.manualNames.size(); ++k) {
    // The number counts from one: index 0 shows as "001".
    auto* item = new QTreeWidgetItem(lvNamingManually,
                                     {owner_.manualNames[k], QString::asprintf("%03d", k + 1)});
    item->setFlags(item->flags() | Qt::ItemIsEditable);
  }
}

}  // namespace halvek
