// Galdra's window; see galdra_window.h.
#include "frontends/single/galdra/galdra_window.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTreeWidget>

#include "frame/file_helpers.h"

namespace galdra {

// Builds the settings page and the run list's headers on the shared cycle window, with captions
// from the owner's texts and English defaults. The speed box is filled first and connected last;
// from then on each change of its text goes straight to owner.speed.
TfrmMain::TfrmMain(GaldraApp& owner, const wizard::WizardCaptions& captions)
    : CycleWindow(owner, captions, 2, {}) {
  const wizard::Texts& t = owner.texts();
  auto* gbxStep2 = new QGroupBox(t.own("Step2.GroupBox.Caption", "Settings"));
  cbxSpeed = new QComboBox;
  for (const std::string& speed : frame::FillSpeedList(-1))
    cbxSpeed->addItem(QString::fromStdString(speed));
  // The box is not connected yet, so this first choice does not reach owner.speed, which keeps its
  // own starting value until the selection changes.
  cbxSpeed->setCurrentIndex(0);
  auto* lblText = new QLabel(t.own(
      "Step2.Label.InterleaveText.Caption",
      "Interleave Copy requires the exact quantity of blank discs to be placed following a master "
      "disc.  Followed by another master disc the corresponding quantity of blank discs should be "
      "placed, and so on if more master discs follow."));
  lblText->setWordWrap(true);
  auto* grid = new QGridLayout(gbxStep2);
  grid->addWidget(new QLabel(t.own("Step2.Label.Speed.Caption", "Speed:")), 0, 0);
  grid->addWidget(cbxSpeed, 0, 1);
  grid->addWidget(lblText, 1, 0, 1, 3);
  grid->setColumnStretch(2, 1);
  grid->setRowStretch(2, 1);
  addStepPage(1, gbxStep2);
  runPage->lvStepReport->setHeaderLabels(
      {t.own("Step3.ListColumn.Number.Caption", "No."),
       t.own("Step3.ListColumn.DiscTitle.Caption", "Disc Title"),
       t.own("Step3.ListColumn.DiscType.Caption", "Disc Type"),
       t.own("Step3.ListColumn.Size.Caption", "Size"), t.own("Step3.ListColumn.Status.Caption", "Status")});
  // The lambda holds the owner by reference, so the owner must outlive this window.
  connect(cbxSpeed, &QComboBox::currentTextChanged, this,
          [&owner](const QString& speed) { owner.speed = speed; });
}

}  // namespace galdra
