// The burn-options dialog without widgets: emulation (alone or before the
// burn), verify after burning, erasing rewritable discs. The dialog keeps
// the choices last accepted and restores them at every showing; OK writes
// them into the wizard's option flags, Cancel changes nothing. Setting a box
// or a button from code follows the same rules as a click.
//
// Every job-writing wizard carries it (the data-disc, image-to-disc and
// disc-copy wizards show it); only the data-disc wizard offers verify.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace frontends {

// The wizard's option flags, from which the job's OPTION lines are made.
struct OptionFlags {
  bool erase = false;
  bool emulate = false;
  bool emulateOnly = false;
  bool verify = false;
  bool operator==(const OptionFlags&) const = default;
};

// The OPTION words in job order: "AUTOERASE", then "EMULATE" (emulate only)
// or "EMULATEBURN" (emulate, then burn), then "VERIFY".
QStringList optionWords(const OptionFlags& flags);

class BurnOptions : public QObject {
  Q_OBJECT

 public:
  enum class Emulation { None = 0, EmulateOnly = 1, EmulateBeforeBurning = 2 };

  // What the dialog's controls show.
  struct Controls {
    bool emulateChecked = false;
    bool emulateBeforeBurningSelected = false;
    bool emulateOnlySelected = false;
    bool radiosEnabled = false;
    bool verifyVisible = false;
    bool verifyChecked = false;
    bool verifyEnabled = true;
    bool eraseChecked = false;
    bool operator==(const Controls&) const = default;
  };

  explicit BurnOptions(QObject* parent = nullptr);

  // Set by the host before showing the dialog.
  void setVerifyOffered(bool offered) { verifyOffered_ = offered; }

  // The dialog is shown: the controls take the stored choices.
  void activate();
  const Controls& controls() const { return controls_; }

  // The user's clicks (or the same changes made by code).
  void setEmulate(bool checked);
  void selectEmulateOnly();
  void selectEmulateBeforeBurning();
  void setVerify(bool checked);
  void setErase(bool checked);

  // OK: the stored choices and the host's flags take the controls' state.
  OptionFlags accept();

  // A project read back: the stored choices as its OPTION lines say.
  void restoreFrom(const OptionFlags& flags);
  Emulation storedEmulation() const { return emulation_; }

 signals:
  void controlsChanged();

 private:
  void applyEmulateRule();

  bool verifyOffered_ = false;
  Emulation emulation_ = Emulation::None;
  bool verify_ = false;
  bool erase_ = false;
  Controls controls_;
};

}  // namespace frontends
