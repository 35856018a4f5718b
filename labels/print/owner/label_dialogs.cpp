// The print-label program's label dialogs (see label_dialogs.h).
#include "labels/print/owner/label_dialogs.h"

#include "labels/print/owner/fennic_app.h"
#include "platform/core/text.h"

namespace fennic {

using labeldialogs::LabelSource;

// Sets the two dialogs over one host and joins them to the owner in both directions: the host's
// callbacks read the owner, and the dialogs' signals call it. host_ is declared before source_ and
// settings_ because both are built on it. Its callbacks are filled in only afterwards, in the
// body.
LabelDialogs::LabelDialogs(FennicApp& app, const std::filesystem::path& programFolder,
                           QObject* parent)
    : QObject(parent),
      app_(app),
      host_(app.frame()),
      source_(host_, LabelSource::Mode::Wizard, programFolder / "Template"),
      settings_(host_, programFolder) {
  // The callbacks read the owner at each call, so the dialogs follow a change of robot or printer
  // type without being told. They hold `app` by reference, so it must outlive them.
  host_.printers = [&app] { return app.PrinterLabels; };
  host_.writers = [&app] { return static_cast<int>(app.WriterLabels.size()); };
  host_.currentPrinterType = [&app] { return app.probe().printerType(); };
  host_.starter = [&app](const plat::ProgramStart& start, std::function<void(int)> onExit) {
    return app.starter(start, std::move(onExit));
  };
  connect(&source_, &LabelSource::closed, this, &LabelDialogs::sourceClosed);
  connect(&app_, &FennicApp::labelFileDelivered, this,
          [this] { source_.designerDelivered(app_.wszLabelSource); });
  connect(&app_, &FennicApp::labelFileMissing, this, [this] { source_.EnableButtons(true); });
  // While the caddy change runs, the robot going offline is the user's step.
  app_.offlineExpected = [this] { return settings_.shown() && settings_.page() != 0; };
  // Finish of the caddy change ends the program.
  connect(&settings_, &labeldialogs::PrintSettings::programCloseRequested, &app_,
          &FennicApp::close);
}

// The callback set in the constructor captures this object, so it is put back to the plain "no"
// before settings_ goes. The owner must therefore still be alive here.
LabelDialogs::~LabelDialogs() {
  app_.offlineExpected = [] { return false; };
}

// Field texts are taken only from a template, converted from UTF-16 to UTF-8; for a plain label
// file the list stays empty.
FennicApp::LabelChoice LabelDialogs::choiceOf(const LabelSource& source) {
  FennicApp::LabelChoice choice;
  choice.source = source.labelSource().string();
  choice.qualityIndex = source.qualityIndex();
  choice.fromTemplate = source.isTemplate();
  if (choice.fromTemplate)
    for (const std::u16string& text : source.fieldTexts())
      choice.fieldTexts.push_back(plat::utf16ToUtf8(text));
  return choice;
}

// Each way of closing ends in exactly one call to the owner, which alone decides the next step.
void LabelDialogs::sourceClosed(LabelSource::Closed how) {
  switch (how) {
    case LabelSource::Closed::Ok:
      return app_.labelSourceChosen(choiceOf(source_));
    case LabelSource::Closed::BackToStep:
      return app_.labelSourceBack();
    case LabelSource::Closed::Cancel:
      return app_.labelSourceCanceled();
    case LabelSource::Closed::CloseBox:
      // The dialog released the robot already.
      return app_.close();
  }
}

}  // namespace fennic
