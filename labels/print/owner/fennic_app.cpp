// The print-label program's owner: construction and wiring, the start, the
// robot step's print-label rules, the robots manager's answers and the end
// (see fennic_app.h).
#include "labels/print/owner/fennic_app.h"

#include "labels/print/owner/owner_ports.h"
#include "platform/core/text.h"
#include "suite/day_log.h"
#include "suite/programs.h"
#include "suite/shared_log.h"

namespace fennic {

// Builds the owner and ties the robots manager, the printer-type probe and the print run together.
// Robot answers come in through the overrides: "Reserve" moves the wizard on, the rest goes to the
// run, whose signals come back as button states and message boxes. Members are built in their
// declared order, ports_ before run_, because the run is made over *ports_. The ports look the run
// up through run() at each print callback, so none may arrive before run_ exists.
FennicApp::FennicApp(const suite::AppInfo& app, TypeQuery typeQuery, QObject* parent)
    : WizardOwner(app, {wizard::CheckStyle::RobotFree, 5}, parent),
      texts_(LoadTexts()),
      probe_(std::move(typeQuery)),
      ports_(std::make_unique<OwnerPorts>(*this)),
      run_(std::make_unique<PrintRun>(*ports_)) {
  windowCaption = "Print Label";
  setStep(1);
  wire();
}

// Both are reset in the body, while the rest of the owner is still alive, because the ports hold a
// reference to it.
FennicApp::~FennicApp() {
  run_.reset();  // before the ports it reports through
  ports_.reset();
}

void FennicApp::wire() {
  // The path is stored before the signal goes out, because LabelDialogs reads wszLabelSource in
  // its slot for labelFileDelivered.
  connect(this, &WizardOwner::labelFileArrived, this, [this](const QString& path) {
    wszLabelSource = path.toStdString();
    emit labelFileDelivered();
  });
  connect(this, &WizardOwner::labelDesignerEnded, this, &FennicApp::labelFileMissing);
  connect(this, &WizardOwner::autoloaderChanged, this, &FennicApp::showRobot);
  connect(this, &WizardOwner::closed, this, [this] {
    run_->end();
    suite::WriteLogLine("Application stopped", kFennicLog);
  });
  connect(&frame().trayWatch, &frame::TrayWatch::trayOpened, this,
          &FennicApp::tmrOpenTrayReportTimer);
  connect(&frame(), &frame::Frame::discReady, this,
          [this](char letter) { run_->OnDiscReady(letter, true); });
  connect(&frame(), &frame::Frame::userLogLine, this, &FennicApp::userLogLine);

  // The probe and the run.
  connect(&probe_, &labelprint::PrinterTypeProbe::answered, this,
          &FennicApp::tmrGetPrinterTypeThreadTimer);
  connect(run_.get(), &PrintRun::busyChanged, this, &FennicApp::busyChanged);
  connect(run_.get(), &PrintRun::closeRequested, this, &FennicApp::close);
  // When the run is finished, Cancel turns into Finish and is enabled. Both are set on the buttons
  // first and published once.
  connect(run_.get(), &PrintRun::finishShown, this, [this] {
    buttonsToSet().cancelIsFinish = true;
    buttonsToSet().cancel.enabled = true;
    publishButtons();
  });
  // The question does not block: the lambda carries the answer to the run when the user gives it.
  connect(run_.get(), &PrintRun::emptyLoaderQuestion, this, [this] {
    notify({wizard::Notice::Kind::Question, QString::fromStdString(texts_.noDiscCaption),
            QString::fromStdString(texts_.noDiscText), wizard::Notice::Choice::YesNo,
            [this](bool yes) { run_->emptyLoaderAnswered(yes); }});
  });
  connect(run_.get(), &PrintRun::runError, this, [this](RunError error, const QString& detail) {
    const auto [title, text] = runErrorBox(texts_, error, detail.toStdString());
    message(QString::fromStdString(title), QString::fromStdString(text));
  });
}

// The base start comes first because it claims the caption that the job name is taken from:
// "OrvanePro3:Fennic1" gives "Fennic1". If it fails, the run gets no folder or caption and no step
// is shown.
bool FennicApp::start(std::string* error) {
  if (!WizardOwner::start(error)) return false;
  szJobName_ = frame().szMailboxTitleTail;
  run_->setTempFolder(frame().tempFolder, szJobName_);
  run_->setCaption(frame().szMailboxTitle());
  ShowStep();
  return true;
}

void FennicApp::message(const QString& title, const QString& text) {
  notify({wizard::Notice::Kind::Error, title, text, wizard::Notice::Choice::Ok, {}});
}

// ---------------------------------------------------------------- the robot

// The chosen robot as the step shows it.
void FennicApp::showRobot() {
  // Both label lists are emptied before they are filled, so no drive of the robot chosen before
  // stays behind.
  const wizard::AutoloaderView& view = autoloaderView();
  txtModel = view.model.toStdString();
  txtStatus = view.status.toStdString();
  txtType = view.type.toStdString();
  WriterLabels.clear();
  PrinterLabels.clear();
  for (const QString& writer : view.writers) WriterLabels.push_back(writer.toStdString());
  for (const QString& printer : view.printers) PrinterLabels.push_back(printer.toStdString());
}

// showRobot() runs first because the probe and the run's slots are set from the labels it
// refreshes. With no robot the function ends there, and the probe and the run keep what they had.
void FennicApp::autoloaderListed(const frame::RobotNode* robot) {
  showRobot();
  robotShown = robot != nullptr;
  if (!robot) return;
  const bool writerOnly = !WriterLabels.empty() && txtType == "Writer only";
  probe_.arm(PrinterLabels, WriterLabels, writerOnly);
  run_->BuildSlots(WriterLabels, PrinterLabels, writerOnly);
  run_->setAutoloader(selectedAutoloader());
}

// A robot that prints: with a printer, or of style "Writer only" (its
// writers print), or one whose printer type the probe found.
bool FennicApp::robotUsable() const {
  // For example, PrinterLabels {"Disc Printer"} is enough by itself. A "Writer only" robot with no
  // writers passes only if the probe found a type other than 0.
  return !PrinterLabels.empty() || (!WriterLabels.empty() && txtType == "Writer only") ||
         probe_.printerType() != 0;
}

// The run gets each type, 0 included, at whatever step it comes. Next is only ever switched on
// here, and only at step 1 with a "Free" robot and no reservation on its way, so a late probe
// answer cannot open Next in the middle of a "Reserve".
void FennicApp::tmrGetPrinterTypeThreadTimer(int type) {
  run_->setPrinterType(type);
  if (step() == 1 && type != 0 && autoloaderView().status == u"Free" && !bReserving_) {
    buttonsToSet().next.enabled = true;
    publishButtons();
  }
}

void FennicApp::robotAnswer(const plat::NotifyMessage& answer) {
  if (plat::actionText(answer) == "Reserve") {
    // Cleared before the result is looked at, so that a refusal also ends the wait. An "OK" counts
    // only at step 1: one that comes at step 3 changes neither bReserved nor the step.
    bReserving_ = false;
    if (plat::resultText(answer) != "OK") {
      reservationRefused(plat::infoText(answer));
    } else if (nStep == 1) {
      bReserved = true;
      ShowStep();
    }
    return;
  }
  // Load, unload, reject and the rest: the run's, each in its turn.
  run_->HandleRobotResult(answer);
}

// A pending reservation is dropped even when the loss is expected, since the robot can no longer
// be counted on to answer it. An expected loss changes nothing else.
void FennicApp::autoloaderWentOffline() {
  bReserving_ = false;
  if (offlineExpected()) return;
  robotShown = false;
  // A run goes on, and its job list stays in view.
  if (run_->bRunning) {
    // This branch does the telling and the blanking itself and leaves nStep alone, because the way
    // below puts the wizard back to step 1.
    message(QString::fromStdString(texts_.errorTitle), QString::fromStdString(texts_.offline));
    wizard::AutoloaderView& view = viewToSet();
    view.model.clear();
    view.status.clear();
    view.type.clear();
    view.writers.clear();
    view.printers.clear();
    frame().autoloaders.szSelectedAutoloader.clear();
    publishAutoloader();
    return;
  }
  nStep = 1;
  WizardOwner::autoloaderWentOffline();
}

void FennicApp::tmrOpenTrayReportTimer() {
  // Every tray that opened since the last report.
  while (const auto request = frame().trayWatch.openedRequest()) {
    // The run hears of the tray before its request is finished. A request with an empty drive path
    // has no letter to finish it by, so the loop stops there.
    run_->trayOpened(request->command, request->drivePath);
    if (request->drivePath.empty()) break;
    frame().trayWatch.finish(request->drivePath[0]);
  }
}

}  // namespace fennic
