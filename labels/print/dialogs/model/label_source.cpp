// The label source dialog's model (see label_source.h).
#include "labels/print/dialogs/model/label_source.h"

#include <QFutureWatcher>
#include <QStandardPaths>
#include <QtConcurrent>
#include <system_error>

#include "devices/printlib/calibration.h"
#include "devices/printlib/paper_source.h"
#include "labels/print/dialogs/model/dialog_host.h"
#include "platform/core/files.h"
#include "platform/core/text.h"
#include "suite/registry_keys.h"

namespace fs = std::filesystem;

namespace labeldialogs {
namespace {

// Runs the label source dialog as a small page machine. The handlers change nPageIndex and call
// ShowPage(), which sets the buttons and reports the page; an index outside 0 to 2 closes the
// dialog as cancelled. Choosing a file sets labelSource_ and plainThumbnail_, and
// makeDiscThumbnail() derives the disc picture from the latter. The host supplies the printer
// type, the robot and the program starts. prepare() has to run before showFirstPage(), because the
// pages build on the printer type and buttons it sets.
const char* paperSourceError(plib::PaperSourceResult result) {
  switch (result) {
    case plib::PaperSourceResult::NoSuchPrinter:
      return "Setup Source CD/DVD Error 1.";
    case plib::PaperSourceResult::NotSaved:
      return "Setup Source CD/DVD Error 4.";
    case plib::PaperSourceResult::NoDiscTray:
      return "Setup Source CD/DVD Error 5.";
    default:
      return "";
  }
}

// Falls back to the documents folder when no pictures folder is named or the named one is not an
// existing directory.
fs::path picturesFolder() {
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  std::error_code ec;
  if (!pictures.isEmpty() && fs::is_directory(pictures.toStdString(), ec))
    return pictures.toStdString();
  return plat::documentsFolder();
}

QImage whiteSquare(int side) {
  QImage white(side, side, QImage::Format_RGB32);
  white.fill(Qt::white);
  return white;
}

}  // namespace

LabelSource::LabelSource(DialogHost& host, Mode mode, fs::path templateFolder, QObject* parent)
    : QObject(parent), host_(host), mode_(mode), templateFolder_(std::move(templateFolder)) {
  std::error_code ignored;
  // A failure is ignored here; templateDialogFolder() copes with a folder that does not exist.
  fs::create_directories(templateFolder_, ignored);
  // Gives makeDiscThumbnail() a label to draw before any file has been chosen.
  plainThumbnail_ = whiteSquare(kThumbnailSide);
}

DiscLook LabelSource::look() const {
  DiscLook look;
  look.printerType = printerType_;
  look.tintIndex = tintIndex_;
  const std::string robot = host_.selectedRobot();
  // The calibration is read anew at each call, so a change shows in the next thumbnail. Without a
  // chosen robot the default calibration stays.
  if (!robot.empty())
    look.calibration = plib::readPrintCalibration(std::string(suite::kRobotTreeKey) + "\\" + robot);
  return look;
}

// The enabled flags come from buttonsOn_ and overwrite the caller's, so callers decide only what
// is shown. In plain mode the back and setup buttons keep the enabled state passed in.
void LabelSource::setButtons(const SourceButtons& buttons) {
  buttons_ = buttons;
  buttons_.nextEnabled = buttons_.cancelEnabled = buttonsOn_;
  if (mode_ == Mode::Wizard) buttons_.backEnabled = buttons_.setupEnabled = buttonsOn_;
  emit buttonsChanged();
}

void LabelSource::EnableButtons(bool enable) {
  buttonsOn_ = enable;
  setButtons(buttons_);
}

void LabelSource::setManualPaperSource() {
  const std::vector<std::string> printers = host_.printerLabels();
  if (printers.empty() || printers.front().empty()) return;
  const std::string printer = printers.front();
  // The printing system may take a few seconds to answer: off the main thread.
  auto* watcher = new QFutureWatcher<plib::PaperSourceResult>(this);
  // With `this` as context the handler runs in this object's thread and is dropped if the object
  // goes first. The worker captures only a copy of the printer name, so it does not touch the
  // model or the host.
  connect(watcher, &QFutureWatcher<plib::PaperSourceResult>::finished, this, [this, watcher] {
    const plib::PaperSourceResult result = watcher->result();
    watcher->deleteLater();
    if (result == plib::PaperSourceResult::DiscTray) return;
    host_.diagLog("The disc tray could not be made the paper source of the printer");
    emit problem("Printer Setup", paperSourceError(result));
  });
  // The future is set after the connection is made, so a job that ends at once still reports its
  // result.
  watcher->setFuture(
      QtConcurrent::run([printer] { return plib::useDiscTrayPaperSource(printer); }));
}

void LabelSource::prepare() {
  setManualPaperSource();
  // The folder of an earlier choice is kept when the dialog is prepared again.
  if (lastPictureFolder_.empty()) lastPictureFolder_ = picturesFolder();
  templateAllowed_ = !host_.rendererPath().empty();
  newDesignAllowed_ = !host_.designerPath().empty();
  bClosedByButton = false;
  printerType_ = host_.printerType();
  // Must be set before setButtons(), which copies it into the enabled flags.
  buttonsOn_ = true;
  SourceButtons buttons;
  buttons.backShown = true;
  buttons.setupShown = printerType_ == 4 && mode_ == Mode::Wizard;
  setButtons(buttons);
  if (printerType_ == 4 && mode_ == Mode::Plain) {
    const auto args = robotCommand(host_.mailboxCaption(), "Reserve", host_.selectedRobot());
    std::string error;
    // A failed start is only logged, and the dialog opens all the same.
    if (!host_.startRobotsManager(args, &error))
      host_.diagLog("The robots manager could not be started to reserve the robot: " + error);
  }
}

void LabelSource::showFirstPage() {
  nPageIndex = 0;
  ShowPage();
}

void LabelSource::ShowPage() {
  SourceButtons buttons = buttons_;
  // Everything starts hidden, so each page names just the buttons it shows and none is left over
  // from the page before.
  buttons.backShown = buttons.okShown = buttons.nextShown = buttons.setupShown = false;
  switch (nPageIndex) {
    case 0:
      buttons.nextShown = buttons.backShown = true;
      buttons.setupShown = printerType_ == 4 && mode_ == Mode::Wizard;
      break;
    case 1:
      buttons.nextShown = buttons.backShown = true;
      break;
    case 2:
      // The last page waits for a pending probe because the printer type decides whether the disc
      // thumbnail is tinted.
      printerType_ = host_.waitForPrinterType();
      buttons.okShown = buttons.backShown = true;
      makeDiscThumbnail();
      break;
    default:
      // Going back from the first page can lead here with a negative index. No page is reported
      // after the close.
      close(Closed::Cancel);
      return;
  }
  setButtons(buttons);
  emit pageShown(nPageIndex);
}

void LabelSource::chooseLabelFile(const fs::path& file) {
  if (nPageIndex < 0) nPageIndex = 0;
  ShowLabelPreview(file);
  lastPictureFolder_ = file.parent_path();
  labelSource_ = file;
  // From the first page this goes from 0 to 2 and passes over page 1, where a template's way
  // leads.
  nPageIndex += 2;
  ShowPage();
}

// The folder used last wins. Otherwise the template folder is offered only if it holds at least
// one ".jve" file, in upper or lower case.
fs::path LabelSource::templateDialogFolder() const {
  if (!lastTemplateFolder_.empty()) return lastTemplateFolder_;
  std::error_code ec;
  for (fs::directory_iterator it(templateFolder_, ec), end; !ec && it != end; it.increment(ec))
    if (plat::foldCase(it->path().extension().string()) == ".jve") return templateFolder_;
  return plat::documentsFolder();
}

bool LabelSource::chooseTemplate(const fs::path& file) {
  if (nPageIndex < 0) nPageIndex = 0;
  lastTemplateFolder_ = file.parent_path();
  const fs::path defaults = templateDefaultsPath(file);
  const auto line = readDefaultsLine(defaults);
  // The preview is read only when the defaults line exists, so a preview further down implies
  // both, and `*line` can be used there without another test.
  const auto preview = line ? designPreview(file) : std::nullopt;
  // The template's fields come from its defaults file: without it (or
  // without a readable design) the dialog stays and says why.
  const std::string name = file.filename().string();
  if (!line) {
    const std::string why = "The template " + name + " has no defaults file (" +
                            defaults.filename().string() + ") beside it.";
    host_.diagLog(why);
    emit problem("Use Template Design",
                 QString::fromStdString(why) +
                     "\nChoose a template whose defaults file lies in the same folder.");
  } else if (!preview) {
    const std::string why = "The template " + name + " cannot be read as a label design.";
    host_.diagLog(why);
    emit problem("Use Template Design", QString::fromStdString(why) + "\nChoose another template.");
  }
  if (preview) {
    fields_ = expandDefaultsLine(*line, plat::localNow(), macroTexts, fieldCaption);
    emit fieldsChanged();
    plainThumbnail_ = preview->scaled(kThumbnailSide, kThumbnailSide, Qt::IgnoreAspectRatio,
                                      Qt::SmoothTransformation);
    makeDiscThumbnail();
    labelSource_ = file;
    // One step, from 0 to 1; btnNextClick() then leads on to page 2. After a failure the index is
    // unchanged and ShowPage() shows the same page again.
    nPageIndex += 1;
  }
  ShowPage();
  return preview.has_value();
}

void LabelSource::btnNextClick() {
  if (nPageIndex < 0) nPageIndex = 0;
  if (nPageIndex == 1 || nPageIndex == 2) {
    ++nPageIndex;
    ShowPage();
    return;
  }
  if (choice_ != Choice::NewDesign) return;  // the form asks for the file first
  std::string error;
  const std::vector<std::string> args = {"CALLER=" + host_.designerCaption()};
  // The buttons go off before the start and stay off until designerDelivered() brings the finished
  // file. A failed start turns them on again, since no file will come.
  EnableButtons(false);
  if (!host_.startDesigner(args, &error)) {
    EnableButtons(true);
    host_.diagLog("The label designer could not be started: " + error);
    emit problem("Print Setting", QString::fromStdString("The label designer could not be "
                                                         "started: " +
                                                         error));
  }
  ShowPage();
}

void LabelSource::btnBackClick() {
  // Mirrors the way forward: a template goes from 2 to 1, any other source from 2 to 0. On page 0
  // the index becomes -1 or -2, which means leaving the dialog.
  nPageIndex -= isTemplate() ? 1 : 2;
  if (nPageIndex < 0 && mode_ == Mode::Wizard) {
    nPageIndex = 0;
    close(Closed::BackToStep);
    return;
  }
  // In plain mode a negative index is kept if backClosesOnFirstPage is set, and ShowPage() then
  // closes as cancelled; otherwise the first page stays.
  if (nPageIndex < 0 && !backClosesOnFirstPage) nPageIndex = 0;
  ShowPage();
}

void LabelSource::btnOKClick() { close(Closed::Ok); }

void LabelSource::btnCancelClick() { close(Closed::Cancel); }

void LabelSource::close(Closed how) {
  // Set before the signal, so that a window closed in answer to it is not reported a second time
  // by windowClosed().
  bClosedByButton = true;
  emit closed(how);
}

// Handles a close that came from the window and not from a button. The flag lets one report
// through until prepare() resets it.
void LabelSource::windowClosed() {
  if (bClosedByButton) return;
  bClosedByButton = true;
  if (mode_ == Mode::Wizard) {
    const auto args = robotCommand(host_.mailboxCaption(), "Release", host_.selectedRobot());
    std::string error;
    // As with the reservation, a failed start is logged and does not hold up the close.
    if (!host_.startRobotsManager(args, &error))
      host_.diagLog("The robots manager could not be started to release the robot: " + error);
    emit closed(Closed::CloseBox);
  } else {
    emit closed(Closed::Cancel);
  }
}

// Takes the same two steps as chooseLabelFile(), but must also turn on the buttons that
// btnNextClick() switched off.
void LabelSource::designerDelivered(const fs::path& file) {
  labelSource_ = file;
  ShowLabelPreview(file);
  if (nPageIndex < 0) nPageIndex = 0;
  nPageIndex += 2;
  EnableButtons(true);
  ShowPage();
}

void LabelSource::SelectTint(int index) {
  tintIndex_ = index >= 0 && index < kTintCount ? index : 0;
  makeDiscThumbnail();
}

// An index without a field is ignored, and a longer text is cut to kFieldTextRoom.
void LabelSource::setFieldText(int index, std::u16string text) {
  if (index < 0 || index >= static_cast<int>(fields_.bars.size())) return;
  fields_.bars[static_cast<std::size_t>(index)].text =
      std::u16string(plat::cutUtf16(text, kFieldTextRoom));
}

std::vector<std::u16string> LabelSource::fieldTexts() const {
  std::vector<std::u16string> texts;
  // Both limits are needed: bars past nFieldCount are not in use, and a count larger than the list
  // must not read beyond its end.
  for (int i = 0; i < fields_.nFieldCount && i < static_cast<int>(fields_.bars.size()); ++i)
    texts.push_back(fields_.bars[static_cast<std::size_t>(i)].text);
  return texts;
}

void LabelSource::ShowLabelPreview(const fs::path& file) {
  // Waits for the printer type first, because the disc thumbnail made below depends on it. A file
  // that gives no picture becomes a white square, so the choice itself does not fail here.
  printerType_ = host_.waitForPrinterType();
  plainThumbnail_ =
      labelPicture(file, kThumbnailSide, host_.tempFolder()).value_or(whiteSquare(kThumbnailSide));
  makeDiscThumbnail();
}

// The plain thumbnail is kept apart from the disc picture, so SelectTint() can redraw in another
// colour without reading the file again or tinting twice.
void LabelSource::makeDiscThumbnail() {
  discThumbnail_ = discPicture(plainThumbnail_, kThumbnailSide, look());
  emit thumbnailChanged();
}

}  // namespace labeldialogs
