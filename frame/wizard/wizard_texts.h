// The texts of a front end's windows: the captions shared by the suite (from
// the suite language file: the wizard buttons, the autoloader step, the
// popups) and the program's own step texts (from its own language file),
// each with its built-in English default.
#pragma once

#include <QString>
#include <filesystem>

namespace wizard {

class Texts {
 public:
  // The program's own language file is `ownIniPath`; the suite file and the
  // language section are those of the program's language (frame::currentLanguage).
  explicit Texts(std::filesystem::path ownIniPath = {});

  // A suite text ("Button.Next.Caption"); backslash-n stays as written.
  QString suite(const char* key, const char* fallback) const;
  // A text of the program's own file ("Step2.GroupBox.Caption").
  QString own(const char* key, const char* fallback) const;
  // A popup text ("Popup.Title.Error"), line breaks already made; a key the
  // frame does not know gives `fallback` with its line breaks made.
  QString popup(const char* key, const char* fallback = "") const;

 private:
  std::filesystem::path ownIniPath_;
};

// The captions every wizard window shares.
struct WizardCaptions {
  QString about, next, cancel, back, print, advanced, process, saveLog, saveJob, openJob, finish,
      continueRun;
  QString selectGroup, selectLabel, model, status, writer, printer, type;
};
// `unescapeSelect`: the select label's backslash-n becomes a line break (all
// but the data-disc and image-to-disc programs).
WizardCaptions loadWizardCaptions(const Texts& texts, bool unescapeSelect);

}  // namespace wizard
