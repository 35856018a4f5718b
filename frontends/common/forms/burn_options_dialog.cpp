// The burn-options dialog; see burn_options_dialog.h.
#include "frontends/common/forms/burn_options_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "frame/wizard/wizard_texts.h"

namespace frontends {

// Lays out the controls and wires them in a circle: a click goes to the BurnOptions object, which
// applies its rules and emits controlsChanged, and showControls copies the result back to the
// widgets. No rule is decided here. The options are held by reference and must outlive the dialog.
// OK and Cancel only end it with a result; storing the choices is left to whoever opened it.
TfrmAdvaced::TfrmAdvaced(BurnOptions& options, const QString& cancelCaption, QWidget* parent)
    : QDialog(parent), options_(options) {
  setWindowTitle(QString());
  setMinimumWidth(420);
  const wizard::Texts texts;
  gbxStep1 = new QGroupBox;
  ckbEmulate = new QCheckBox(texts.suite("CheckBox.EmulateSetting.Caption", "Emulate Setting:"));
  rbtnEmulateCopy =
      new QRadioButton(texts.suite("Radio.EmulateBurn.Caption", "Emulate Before Burning"));
  rbtnEmulateOnly = new QRadioButton(texts.suite("Radio.EmulateOnly.Caption", "Emulate Only"));
  ckbVerify = new QCheckBox(texts.suite("CheckBox.Verify.Caption", "Verify After Burning"));
  ckbEraseRW = new QCheckBox(texts.suite("CheckBox.Erase.Caption", "Erase Re-writable Discs"));
  btnOK = new QPushButton(texts.suite("Button.OK.Caption", "&Ok"));
  btnCancel = new QPushButton(cancelCaption);
  // An explicit group, because showControls fetches it through rbtnEmulateCopy->group() to lift
  // the exclusivity for a moment.
  auto* radios = new QButtonGroup(this);
  radios->addButton(rbtnEmulateCopy);
  radios->addButton(rbtnEmulateOnly);

  auto* group = new QVBoxLayout(gbxStep1);
  group->addWidget(ckbEmulate);
  // Sets both choices in by 16 pixels, so they read as belonging to the emulate box above.
  for (QRadioButton* radio : {rbtnEmulateCopy, rbtnEmulateOnly}) {
    auto* indent = new QHBoxLayout;
    indent->addSpacing(16);
    indent->addWidget(radio);
    group->addLayout(indent);
  }
  group->addSpacing(8);
  group->addWidget(ckbVerify);
  group->addWidget(ckbEraseRW);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(gbxStep1);
  layout->addLayout(buttons);

  // clicked, unlike toggled, is not emitted by setChecked, so a state shown by code does not come
  // back as a user's choice.
  connect(ckbEmulate, &QCheckBox::clicked, this, [this](bool on) { options_.setEmulate(on); });
  connect(rbtnEmulateOnly, &QRadioButton::clicked, this, [this] { options_.selectEmulateOnly(); });
  connect(rbtnEmulateCopy, &QRadioButton::clicked, this,
          [this] { options_.selectEmulateBeforeBurning(); });
  connect(ckbVerify, &QCheckBox::clicked, this, [this](bool on) { options_.setVerify(on); });
  connect(ckbEraseRW, &QCheckBox::clicked, this, [this](bool on) { options_.setErase(on); });
  connect(&options_, &BurnOptions::controlsChanged, this, &TfrmAdvaced::showControls);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Needed at each showing: after a Cancel the options' controls still hold the rejected clicks, and
// activating them brings back the stored choices.
void TfrmAdvaced::activate() {
  options_.activate();
  showControls();
}

// Copies the whole state each time, since one click can change several controls: picking "Emulate
// Only" also unticks and greys verify. Signals are blocked meanwhile, so nobody hears of a
// half-copied state. The closing loop unblocks them, so an early return in between would leave the
// widgets mute.
void TfrmAdvaced::showControls() {
  const BurnOptions::Controls& c = options_.controls();
  for (QWidget* w : std::initializer_list<QWidget*>{ckbEmulate, rbtnEmulateCopy, rbtnEmulateOnly,
                                                    ckbVerify, ckbEraseRW})
    w->blockSignals(true);
  ckbEmulate->setChecked(c.emulateChecked);
  // A group of exclusive buttons keeps one checked; none is shown as none.
  auto* group = rbtnEmulateCopy->group();
  // While exclusive, the group would ignore setChecked(false) on its checked button.
  group->setExclusive(false);
  rbtnEmulateCopy->setChecked(c.emulateBeforeBurningSelected);
  rbtnEmulateOnly->setChecked(c.emulateOnlySelected);
  // Turning exclusivity back on checks nothing by itself; it governs the clicks that follow.
  group->setExclusive(true);
  // Greyed choices keep their selection, so ticking the emulate box again finds the earlier pick.
  rbtnEmulateCopy->setEnabled(c.radiosEnabled);
  rbtnEmulateOnly->setEnabled(c.radiosEnabled);
  ckbVerify->setVisible(c.verifyVisible);
  ckbVerify->setChecked(c.verifyChecked);
  ckbVerify->setEnabled(c.verifyEnabled);
  ckbEraseRW->setChecked(c.eraseChecked);
  for (QWidget* w : std::initializer_list<QWidget*>{ckbEmulate, rbtnEmulateCopy, rbtnEmulateOnly,
                                                    ckbVerify, ckbEraseRW})
    w->blockSignals(false);
}

}  // namespace frontends
