// The print-label program's texts (see fennic_texts.h).
#include "labels/print/owner/fennic_texts.h"

#include "frame/language.h"

namespace fennic {
namespace {

// Fills one text of FennicTexts from the language files, by key. The field's built-in text goes in
// together with the key, so the struct must hold its defaults before the call. With `lineBreaks`,
// escaped line breaks become real ones, in whatever text formText gave back.
void read(std::string& text, const char* key, std::size_t room = 2048, bool lineBreaks = false) {
  text = frame::formText(key, text, room);
  if (lineBreaks) text = frame::UnescapeNewlines(text);
}

}  // namespace

// Texts not read here, such as step4Group, continueButton and offline, keep the wording of
// FennicTexts in every language.
FennicTexts LoadTexts() {
  FennicTexts t;
  read(t.noDiscCaption, "Popup.NoDisc.Caption", 64);
  read(t.noDiscText, "Popup.NoDisc.Text", 1024);
  read(t.errorTitle, "Popup.Title.AutoloaderError", 64);
  // Only the three fatal-error texts have their line breaks unescaped; captions are taken as they
  // come.
  read(t.loadingFatal, "Popup.Content.LoadingFatalError", 1024, true);
  read(t.rejectingFatal, "Popup.Content.RejectingFatalError", 1024, true);
  read(t.unloadingFatal, "Popup.Content.UnloadingFatalError", 1024, true);
  read(t.step2Group, "Step2.GroupBox.Caption");
  read(t.sourceFile, "Step2.Label.SourceFile.Caption");
  read(t.copies, "Step2.Label.Copies.Caption");
  read(t.step3Group, "Step3.GroupBox.Caption");
  read(t.coverFileColumn, "Step3.ListColumn.CoverFile.Caption");
  read(t.copiesColumn, "Step3.ListColumn.Copies.Caption");
  read(t.templateDataColumn, "Step3.ListColumn.TemplateData.Caption");
  read(t.anotherCover, "Step3.Button.AnotherCover.Caption");
  read(t.removeSelect, "Step3.Button.RemoveSelect.Caption");
  return t;
}

// The load, unload and reject boxes show the translated text and leave `detail` out. The others
// build an English sentence around it: PrintsFailed with "Disc Printer" gives "The printer keeps
// failing: Disc Printer."
std::pair<std::string, std::string> runErrorBox(const FennicTexts& texts, RunError error,
                                                const std::string& detail) {
  switch (error) {
    case RunError::LoadFailed:
      return {texts.errorTitle, texts.loadingFatal};
    case RunError::UnloadFailed:
      return {texts.errorTitle, texts.unloadingFatal};
    case RunError::RejectFailed:
      return {texts.errorTitle, texts.rejectingFatal};
    case RunError::LabelFailed:
      return {texts.errorTitle, "The label could not be made: " + detail};
    case RunError::PrintsFailed:
      return {texts.errorTitle, "The printer keeps failing: " + detail + "."};
    case RunError::PrinterUnusable:
      return {texts.errorTitle, "The printer " + detail +
                                    " is not known to the printer library: nothing is printed."};
  }
  // Reached only by a value that no case names; the detail is then the whole text.
  return {texts.errorTitle, detail};
}

}  // namespace fennic
