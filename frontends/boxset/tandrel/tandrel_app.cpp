// Tandrel's owner (see tandrel_app.h).
#include "frontends/boxset/tandrel/tandrel_app.h"

#include <QRegularExpression>
#include <algorithm>

#include "frame/file_helpers.h"
#include "platform/core/files.h"

namespace tandrel {
namespace {

// Carries the wizard's choices from the settings page to the run. Changes of the robot's devices
// arm the printer type probe, and a label accepted in the label dialog waits in chosen_ until it
// is taken once. Leaving the settings page goes straight to the output page without labels; with
// labels it requests their bitmaps and asks for the stamp dialog first. Process then hands the
// engine its words, bitmaps and settings before the run starts. One LabelBitmaps object, made on
// first use, serves both the stamp dialog and the engine.
QStringList qtexts(const std::vector<std::string>& list) {
  QStringList out;
  for (const std::string& text : list) out << QString::fromStdString(text);
  return out;
}

std::vector<std::string> strings(const QStringList& list) {
  std::vector<std::string> out;
  for (const QString& text : list) out.push_back(text.toStdString());
  return out;
}

}  // namespace

using labeldialogs::LabelSource;

TandrelApp::TandrelApp(const suite::AppInfo& app, labelprint::PrinterTypeProbe::TypeQuery typeQuery)
    : BoxSetOwner(app),
      host_(frame()),
      probe_(std::move(typeQuery)),
      source_(host_, LabelSource::Mode::Plain, plat::programPath().parent_path() / "Template") {
  // The host's callbacks read the owner's state when called, so a later change of robot or printer
  // type is seen without setting them again.
  host_.printers = [this] { return strings(autoloaderView().printers); };
  host_.writers = [this] { return writerCount(); };
  host_.currentPrinterType = [this] { return probe_.printerType(); };
  host_.starter = [this](const plat::ProgramStart& start, std::function<void(int)> onExit) {
    return starter(start, std::move(onExit));
  };
  // The label dialog's Back on its first page keeps it open here.
  source_.backClosesOnFirstPage = false;
  // Only an OK leaves a label behind. After any other close chosen_ stays as labelDialogOpening()
  // left it, which is empty.
  connect(&source_, &LabelSource::closed, this, [this](LabelSource::Closed how) {
    if (how != LabelSource::Closed::Ok) return;
    boxset::DiscLabel label{source_.labelSource(), {}};
    if (source_.isTemplate()) label.fields = source_.fieldTexts();
    chosen_ = std::move(label);
  });
  connect(this, &wizard::WizardOwner::labelFileArrived, this,
          [this](const QString& path) { source_.designerDelivered(path.toStdString()); });
  connect(this, &wizard::WizardOwner::labelDesignerEnded, this,
          [this] { source_.EnableButtons(true); });
  connect(this, &wizard::WizardOwner::autoloaderChanged, this, &TandrelApp::robotDevicesChanged);
  // On the settings page Next depends on the label choices, so the buttons are published again
  // with each change there.
  connect(&choices_, &boxset::LabelChoices::changed, this, [this] {
    if (step() == StepSettings) ShowStep();
    emit settingsChanged();
  });
}

// The engine outlives the bitmaps (it belongs to the base): it lets go of
// them first.
TandrelApp::~TandrelApp() {
  if (engine().labels == bitmaps_.get()) engine().labels = nullptr;
  if (bitmaps_) {
    bitmaps_->cancel();
    bitmaps_->removeFiles();
  }
}

// Made on the first call and kept: the temp folder, title tail and renderer path are read only
// then.
boxset::LabelBitmaps& TandrelApp::labelBitmaps() {
  if (!bitmaps_)
    bitmaps_ = std::make_unique<boxset::LabelBitmaps>(
        frame().tempFolder, frame().szMailboxTitleTail,
        boxset::LabelBitmaps::rendererAt(host_.rendererPath()));
  return *bitmaps_;
}

QStringList TandrelApp::speeds() const { return qtexts(frame::FillSpeedList(-1)); }

void TandrelApp::setAutoDetect(bool autoDetect) { choices_.setAutoDetect(autoDetect); }
void TandrelApp::setSetDiscs(int discs) { choices_.setDiscCount(discs); }

void TandrelApp::setSetCopies(int copies) {
  setCopies_ = std::clamp(copies, 1, boxset::BoxSetSettings::kMaxSetCopies);
  emit settingsChanged();
}

void TandrelApp::setSpeed(const QString& speed) { speed_ = speed.isEmpty() ? "MAX" : speed; }

// The chosen robot's devices: labels only with a printer, and the printer
// type asked for once per robot.
void TandrelApp::autoloaderListed(const frame::RobotNode* robot) {
  BoxSetOwner::autoloaderListed(robot);
  choices_.robotListed(autoloaderView().type == writerOnlyType(), printerCount());
}

QString TandrelApp::writerOnlyType() const { return QStringLiteral("Writer only"); }

// Both lists are compared with the last ones seen, so a repeated signal does not ask again. They
// are remembered even when no printer is listed: going from printer P to none and back to P arms
// the probe twice.
void TandrelApp::robotDevicesChanged() {
  const wizard::AutoloaderView& view = autoloaderView();
  if (view.printers == probedPrinters_ && view.writers == probedWriters_) return;
  probedPrinters_ = view.printers;
  probedWriters_ = view.writers;
  if (probedPrinters_.isEmpty()) return;
  probe_.arm(strings(probedPrinters_), strings(probedWriters_), view.type == writerOnlyType());
}

wizard::Notice TandrelApp::closeQuestionNotice() const {
  return {wizard::Notice::Kind::Warning,
          QStringLiteral("Exit Program?"),
          QStringLiteral("The job is running, do you want to exit?"),
          wizard::Notice::Choice::YesNo,
          {}};
}

// Drops a label nobody took, so that a cancelled dialog cannot return the previous one.
void TandrelApp::labelDialogOpening() { chosen_.reset(); }

std::optional<boxset::DiscLabel> TandrelApp::takeChosenLabel() {
  std::optional<boxset::DiscLabel> label = std::move(chosen_);
  // Moving from an optional leaves it holding a moved-from value; the reset is what makes the next
  // call return nothing.
  chosen_.reset();
  return label;
}

// Process takes Next's place from the output page on, and stays visible but disabled during the
// run. Next's enabled state is set here for the settings page only.
void TandrelApp::ShowStep() {
  wizard::Buttons& b = buttonsToSet();
  const int s = step();
  b.back = {s == StepSettings || s == StepOutput, s == StepSettings || s == StepOutput};
  b.next.visible = s <= StepSettings;
  if (s == StepSettings) b.next.enabled = choices_.nextEnabled();
  b.process = {s >= StepOutput, s == StepOutput};
  publishButtons();
  publishStep();
}

void TandrelApp::nextClicked() {
  if (step() == StepAutoloader) return BoxSetOwner::nextClicked();
  if (step() == StepSettings && choices_.nextEnabled()) leaveSettings();
}

void TandrelApp::backClicked() {
  if (step() == StepOutput) {
    setStep(StepSettings);
    ShowStep();
    return;
  }
  BoxSetOwner::backClicked();
}

// The set's labels are made for the stamp dialog (each set disc's bitmap
// once: the run prints the same ones), and the dialog is asked for.
void TandrelApp::leaveSettings() {
  const boxset::SetLabels labels = choices_.setLabels();
  if (labels.rows.empty()) {
    stampAccepted();
    return;
  }
  boxset::LabelBitmaps& bitmaps = labelBitmaps();
  bitmaps.setLabels(labels);
  // The last previewed disc is passed counting from 0: a given set of 3 requests 2, a set found
  // during the run requests 0.
  const int previewed = choices_.autoDetect() ? 1 : choices_.discCount();
  bitmaps.request(previewed - 1);
  labeldialogs::DiscLook look = source_.look();
  look.printerType = probe_.printerType();
  stamp_.setLook(look);
  // The lookup is called later, while bitmaps are still being made: nullopt means not settled yet,
  // which differs from a settled disc's path.
  stamp_.setSet(previewed, choices_.autoDetect(),
                [this](int disc) -> std::optional<std::filesystem::path> {
                  if (!bitmaps_ || !bitmaps_->settled(disc)) return std::nullopt;
                  return bitmaps_->bitmapOf(disc);
                });
  // The page can be left several times with the same bitmaps object; without this, each pass would
  // add a connection and every bitmap would be announced repeatedly.
  disconnect(&bitmaps, &boxset::LabelBitmaps::made, this, nullptr);
  connect(&bitmaps, &boxset::LabelBitmaps::made, this,
          [this](int disc, const QString&, const QString&) { stamp_.bitmapArrived(disc); });
  emit stampDialogRequested();
}

void TandrelApp::stampAccepted() {
  // Does nothing away from the settings page, so a repeated call cannot move the wizard on.
  if (step() != StepSettings) return;
  setStep(StepOutput);
  ShowStep();
}

boxset::BoxSetSettings TandrelApp::runSettings() const {
  boxset::BoxSetSettings settings;
  settings.robot = selectedAutoloader();
  // For a set found during the run, setDiscs keeps its default.
  if (!choices_.autoDetect()) settings.setDiscs = choices_.discCount();
  settings.setCopies = setCopies_;
  settings.order = order_;
  settings.speed = speed_;
  settings.labeling = choices_.labeling() && !choices_.setLabels().rows.empty();
  settings.printQuality = source_.printQuality();
  settings.instanceName = frame().szMailboxTitleTail;
  settings.tempFolder = frame().tempFolder;
  return settings;
}

// The run's status words in the user's language; the done word is the
// Finish caption without its '&' (or its part before a blank or '(').
boxset::StatusWords TandrelApp::statusWords() const {
  const wizard::Texts& t = texts();
  boxset::StatusWords words;
  words.grabbing = t.own("Step4.Status.Grabbing", "Grabbing");
  words.ready = t.own("Step4.Status.Ready", "Ready");
  words.error = t.own("Step4.Status.Error", "Error");
  words.burning = t.own("Step4.Status.Burning", "Burning");
  words.printing = t.own("Step4.Status.Printing", "Printing");
  const QString finish = t.suite("Button.Finish.Caption", "&Finish");
  // "&Finish" gives "Finish", and a caption such as "Ende (&E)" gives "Ende".
  if (finish.startsWith(u'&'))
    words.done = finish.mid(1);
  else
    words.done = finish.section(QRegularExpression(QStringLiteral("[ (]")), 0, 0);
  return words;
}

void TandrelApp::processClicked() {
  if (step() != StepOutput) return;
  engine().words = statusWords();
  const boxset::BoxSetSettings settings = runSettings();
  if (settings.labeling) {
    boxset::LabelBitmaps& bitmaps = labelBitmaps();
    // The stamp's place on the picture becomes its place on the label.
    bitmaps.setStamp({stamp_.settings(), boxset::labelPoint(stamp_.settings().centre)});
    engine().labels = &bitmaps;
  } else {
    choices_.clear();
    // Bitmaps handed over at an earlier Process would otherwise stay with the engine.
    engine().labels = nullptr;
  }
  setStep(StepRun);
  ShowStep();
  startBoxSetRun(settings);
}

}  // namespace tandrel
