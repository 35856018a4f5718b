// Front-end texts; see wizard_texts.h.
#include "frame/wizard/wizard_texts.h"

#include "frame/language.h"

namespace wizard {
namespace {

// Looks up the captions of the front-end windows in language files, with an English default passed
// along for each key. The language is asked for at every lookup, so a Texts object holds nothing
// of it but the path of the program's own file. The suite's and the program's texts share one
// lookup and differ in the file they read; popup texts try the language's popup table first.
QString text(const std::filesystem::path& file, const char* key, const char* fallback) {
  const frame::LanguageSetup& language = frame::currentLanguage();
  return QString::fromStdString(frame::languageText(file, language.section, key, fallback));
}

}  // namespace

Texts::Texts(std::filesystem::path ownIniPath) : ownIniPath_(std::move(ownIniPath)) {}

QString Texts::suite(const char* key, const char* fallback) const {
  return text(frame::currentLanguage().suiteIniPath, key, fallback);
}

QString Texts::own(const char* key, const char* fallback) const {
  return text(ownIniPath_, key, fallback);
}

QString Texts::popup(const char* key, const char* fallback) const {
  // An empty entry counts as unknown and leads to the suite file. A text found in the table is
  // returned as it is; only the other path turns a written backslash-n into a line break, so
  // "One\nTwo" becomes two lines there.
  const std::string& known = frame::currentLanguage().popup.get(key);
  if (!known.empty()) return QString::fromStdString(known);
  return QString::fromStdString(frame::UnescapeNewlines(suite(key, fallback).toStdString()));
}

// The result is a plain copy of the texts, so captions loaded earlier do not follow a later change
// of language.
WizardCaptions loadWizardCaptions(const Texts& t, bool unescapeSelect) {
  WizardCaptions c;
  c.about = t.suite("Button.About.Caption", "&About");
  c.next = t.suite("Button.Next.Caption", "&Next");
  c.cancel = t.suite("Button.Cancel.Caption", "&Cancel");
  c.back = t.suite("Button.Back.Caption", "&Back");
  c.print = t.suite("Button.Print.Caption", "&Print");
  c.advanced = t.suite("Button.Advanced.Caption", "Ad&vanced");
  c.process = t.suite("Button.Process.Caption", "&Process");
  c.saveLog = t.suite("Button.SaveLog.Caption", "Save &Log");
  c.saveJob = t.suite("Button.SaveJob.Caption", "Save &Job");
  c.openJob = t.suite("Button.OpenJob.Caption", "&Open Job");
  c.finish = t.suite("Button.Finish.Caption", "&Finish");
  // Not looked up: this caption is the same in every language.
  c.continueRun = QStringLiteral("Con&tinue");
  c.selectGroup = t.suite("SelectAutoloader.GroupBox.Caption", "Select Autoloader");
  c.selectLabel =
      t.suite("SelectAutoloader.Label.Select.Caption", "Please select an autoloader...");
  if (unescapeSelect)
    c.selectLabel = QString::fromStdString(frame::UnescapeNewlines(c.selectLabel.toStdString()));
  c.model = t.suite("SelectAutoloader.Label.Model.Caption", "Model:");
  c.status = t.suite("SelectAutoloader.Label.Status.Caption", "Status:");
  c.writer = t.suite("SelectAutoloader.Label.Writer.Caption", "Writer:");
  c.printer = t.suite("SelectAutoloader.Label.Printer.Caption", "Printer:");
  c.type = t.suite("SelectAutoloader.Label.Type.Caption", "Type:");
  return c;
}

}  // namespace wizard
