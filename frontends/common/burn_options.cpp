// Click rules of the burn-options dialog; see burn_options.h.
#include "frontends/common/burn_options.h"

namespace frontends {

// emulateOnly counts only together with emulate: a flag set with emulate false and emulateOnly
// true, which accept() can return, adds no word.
QStringList optionWords(const OptionFlags& flags) {
  QStringList words;
  if (flags.erase) words << QStringLiteral("AUTOERASE");
  if (flags.emulate)
    words << (flags.emulateOnly ? QStringLiteral("EMULATE") : QStringLiteral("EMULATEBURN"));
  if (flags.verify) words << QStringLiteral("VERIFY");
  return words;
}

BurnOptions::BurnOptions(QObject* parent) : QObject(parent) {}

// Rebuilds the controls from the stored choices, so clicks left over from a cancelled showing are
// dropped. Listeners are signalled more than once on the way, as setVerify and setErase emit too;
// only the last signal is sure to show the finished state.
void BurnOptions::activate() {
  controls_ = Controls{};
  controls_.verifyVisible = verifyOffered_;
  controls_.radiosEnabled = true;
  switch (emulation_) {
    case Emulation::None:
      controls_.radiosEnabled = false;
      break;
    case Emulation::EmulateOnly:
      controls_.emulateChecked = true;
      controls_.emulateOnlySelected = true;
      break;
    case Emulation::EmulateBeforeBurning:
      controls_.emulateChecked = true;
      controls_.emulateBeforeBurningSelected = true;
      break;
  }
  // Must run before setVerify, which reads verifyEnabled: with EmulateOnly stored and verify_
  // true, the rule disables the box first and verify stays unticked.
  applyEmulateRule();
  setVerify(verify_);
  setErase(erase_);
  emit controlsChanged();
}

// Emulation enables the two choices (picking "Emulate Before Burning" when
// neither is picked); emulation only is never verified.
void BurnOptions::applyEmulateRule() {
  Controls& c = controls_;
  c.radiosEnabled = c.emulateChecked;
  // Runs even with emulation off, so after activate() one of the two choices is selected, greyed
  // or not.
  if (!c.emulateBeforeBurningSelected && !c.emulateOnlySelected) {
    c.emulateBeforeBurningSelected = true;
  }
  if (c.emulateChecked && c.emulateOnlySelected) {
    c.verifyChecked = false;
    c.verifyEnabled = false;
  }
  // Gives back the box but not its tick: a verify choice cleared by "Emulate Only" has to be made
  // again.
  if (!c.emulateChecked) c.verifyEnabled = true;
}

void BurnOptions::setEmulate(bool checked) {
  controls_.emulateChecked = checked;
  applyEmulateRule();
  emit controlsChanged();
}

void BurnOptions::selectEmulateOnly() {
  controls_.emulateOnlySelected = true;
  controls_.emulateBeforeBurningSelected = false;
  // With emulation off the selection alone changes; verify is cleared later, when setEmulate(true)
  // applies the rule.
  if (controls_.emulateChecked) {
    controls_.verifyChecked = false;
    controls_.verifyEnabled = false;
  }
  emit controlsChanged();
}

void BurnOptions::selectEmulateBeforeBurning() {
  controls_.emulateBeforeBurningSelected = true;
  controls_.emulateOnlySelected = false;
  controls_.verifyEnabled = true;
  emit controlsChanged();
}

void BurnOptions::setVerify(bool checked) {
  // A tick on the disabled box is dropped, and the signal still goes out so that the view can
  // untick it.
  controls_.verifyChecked = checked && controls_.verifyEnabled;
  emit controlsChanged();
}

void BurnOptions::setErase(bool checked) {
  controls_.eraseChecked = checked;
  emit controlsChanged();
}

OptionFlags BurnOptions::accept() {
  const Controls& c = controls_;
  emulation_ = !c.emulateChecked                ? Emulation::None
               : c.emulateBeforeBurningSelected ? Emulation::EmulateBeforeBurning
                                                : Emulation::EmulateOnly;
  verify_ = c.verifyChecked;
  erase_ = c.eraseChecked;
  return OptionFlags{c.eraseChecked, c.emulateChecked, c.emulateOnlySelected, c.verifyChecked};
}

void BurnOptions::restoreFrom(const OptionFlags& flags) {
  // Touches the stored choices only; the controls follow at the next activate().
  emulation_ = !flags.emulate      ? Emulation::None
               : flags.emulateOnly ? Emulation::EmulateOnly
                                   : Emulation::EmulateBeforeBurning;
  verify_ = flags.verify;
  erase_ = flags.erase;
}

}  // namespace frontends
