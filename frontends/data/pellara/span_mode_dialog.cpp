// The span-mode dialog; see span_mode_dialog.h.
#include "frontends/data/pellara/span_mode_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "frame/forms/window_place.h"

namespace pellara {

// Builds a fixed-size dialog over a SpanMode object that it refers to but does not own, so that
// object must outlive it. A click on the list-file box goes to the object, whose controlsChanged
// signal leads to showControls, which sets the box and enables or disables the three place
// buttons. The constructor calls showControls once itself, to match the object's state before any
// signal arrives.
TfrmSpanMode::TfrmSpanMode(compilation::SpanMode& span, QWidget* parent)
    : QDialog(parent), span_(span) {
  setWindowTitle(QStringLiteral("frmSpanMode"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                 Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  gbxSpan = new QGroupBox(QStringLiteral("Span Disc Setting"));
  cbxSpanMethod = new QComboBox;
  cbxSpanMethod->addItems(compilation::SpanMode::arrangements());
  cbxSpanMethod->setCurrentIndex(0);
  ckbAddListFile = new QCheckBox(QStringLiteral("Add List File"));
  rbtnInFirstDisc = new QRadioButton(QStringLiteral("The First Disc"));
  rbtnInLastDisc = new QRadioButton(QStringLiteral("The Last Disc"));
  rbtnInAllDisc = new QRadioButton(QStringLiteral("All Discs"));
  Button1 = new QPushButton(QStringLiteral("OK"));
  // The group makes the three place buttons exclusive, so choosing one releases the others.
  auto* places = new QButtonGroup(this);
  for (QRadioButton* radio : {rbtnInFirstDisc, rbtnInLastDisc, rbtnInAllDisc})
    places->addButton(radio);

  auto* arrangement = new QFormLayout;
  arrangement->addRow(QStringLiteral("Arrangement:"), cbxSpanMethod);
  auto* group = new QVBoxLayout(gbxSpan);
  group->addLayout(arrangement);
  group->addWidget(ckbAddListFile);
  for (QRadioButton* radio : {rbtnInFirstDisc, rbtnInLastDisc, rbtnInAllDisc}) {
    auto* indent = new QHBoxLayout;
    indent->addSpacing(16);
    indent->addWidget(radio);
    group->addLayout(indent);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(Button1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(gbxSpan);
  layout->addLayout(buttons);

  // clicked fires for the user's clicks but not for setChecked, so the update in showControls does
  // not call setAddListFile again.
  connect(ckbAddListFile, &QCheckBox::clicked, this, [this](bool on) { span_.setAddListFile(on); });
  connect(&span_, &compilation::SpanMode::controlsChanged, this, &TfrmSpanMode::showControls);
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  showControls();
}

// All three place buttons are enabled or disabled together, and their checked states are left as
// they are.
void TfrmSpanMode::showControls() {
  ckbAddListFile->setChecked(span_.addListFile());
  for (QRadioButton* radio : {rbtnInFirstDisc, rbtnInLastDisc, rbtnInAllDisc})
    radio->setEnabled(span_.placesEnabled());
}

// The dialog is placed on every show, before the base class handles the event.
void TfrmSpanMode::showEvent(QShowEvent* event) {
  frame::placeAsAsked(this);
  QDialog::showEvent(event);
}

}  // namespace pellara
