// The print-label program's owner: construction and wiring, the start and
// the end, the received records, the autoloader check and the reservation
// (see fennic_app.h).
#include "labels/print/owner/fennic_app.h"

#include "labels/print/owner/owner_ports.h"
#include "platform/core/text.h"
#include "platform/core/timescale.h"
#include "suite/day_log.h"
#include "suite/programs.h"
#include "suite/shared_log.h"

namespace fennic {
namespace {

void makeOneShot(QTimer& timer, int ms) {
  timer.setSingleShot(true);
  timer.setInterval(plat::scaledMs(ms));
}

}  // namespace

FennicApp::FennicApp(const suite::AppInfo& app, TypeQuery typeQuery, QObject* parent)
    : QObject(parent),
      app_(app),
      texts_(LoadTexts()),
      frame_(*this, app),
      probe_(std::move(typeQuery)),
      ports_(std::make_unique<OwnerPorts>(*this)),
      run_(std::make_unique<PrintRun>(*ports_)) {
  makeOneShot(tmrArrangeUI, 5);
  makeOneShot(tmrMessage, 5);
  makeOneShot(tmrGetAutoloaderList, 5);
  makeOneShot(tmrShowStep, 5);
  makeOneShot(tmrAutoloadersChange, 5);
  makeOneShot(tmrAutoloaderOffline, 5);
  wire();
}

FennicApp::~FennicApp() {
  run_.reset();  // before the ports it reports through
  ports_.reset();
}

void FennicApp::wire() {
  connect(&tmrArrangeUI, &QTimer::timeout, this, [this] {
    emit arranged();
    if (!firstListShown_) emit busyChanged(true);
  });
  connect(&tmrMessage, &QTimer::timeout, this, &FennicApp::tmrMessageTimer);
  connect(&tmrGetAutoloaderList, &QTimer::timeout, this, &FennicApp::tmrGetAutoloaderListTimer);
  connect(&tmrShowStep, &QTimer::timeout, this, &FennicApp::ShowStep);
  connect(&tmrAutoloadersChange, &QTimer::timeout, this, &FennicApp::CheckAutoloader);
  connect(&tmrAutoloaderOffline, &QTimer::timeout, this, &FennicApp::tmrAutoloaderOfflineTimer);

  // What the frame tells.
  connect(&frame_.router, &frame::MessageRouter::messageQueued, &tmrMessage,
          qOverload<>(&QTimer::start));
  // A label file from the designer starts no timer of the frame's: the
  // owner looks at its queue as soon as one arrives.
  connect(&frame_.router, &frame::MessageRouter::messageArriving, this, [this](quint32 kind) {
    if (kind == plat::COPYDATA_LABEL_FILE) tmrMessage.start();
  });
  connect(&frame_.router, &frame::MessageRouter::labelFileMissing, this,
          &FennicApp::labelFileMissing);
  connect(&frame_.autoloaders, &frame::AutoloaderList::autoloadersChanged, &tmrAutoloadersChange,
          qOverload<>(&QTimer::start));
  connect(&frame_.autoloaders, &frame::AutoloaderList::selectedAutoloaderOffline,
          &tmrAutoloaderOffline, qOverload<>(&QTimer::start));
  connect(&frame_.trayWatch, &frame::TrayWatch::trayOpened, this,
          &FennicApp::tmrOpenTrayReportTimer);
  connect(&frame_, &frame::Frame::discReady, this,
          [this](char letter) { run_->OnDiscReady(letter, true); });
  connect(&frame_, &frame::Frame::robotsManagerEnded, this, &FennicApp::close);
  connect(&frame_, &frame::Frame::userLogLine, this, &FennicApp::userLogLine);

  // The probe and the run.
  connect(&probe_, &labelprint::PrinterTypeProbe::answered, this,
          &FennicApp::tmrGetPrinterTypeThreadTimer);
  connect(run_.get(), &PrintRun::busyChanged, this, &FennicApp::busyChanged);
  connect(run_.get(), &PrintRun::closeRequested, this, &FennicApp::close);
  connect(run_.get(), &PrintRun::emptyLoaderQuestion, this, [this] {
    emit emptyLoaderQuestion(QString::fromStdString(texts_.noDiscCaption),
                             QString::fromStdString(texts_.noDiscText));
  });
  connect(run_.get(), &PrintRun::runError, this, [this](RunError error, const QString& detail) {
    const auto [title, text] = runErrorBox(texts_, error, detail.toStdString());
    emit messageBox(QString::fromStdString(title), QString::fromStdString(text));
  });
}

bool FennicApp::start(std::string* error) {
  if (!frame_.FormCreate(error)) return false;
  szJobName_ = frame_.szMailboxTitleTail;
  run_->setTempFolder(frame_.tempFolder, szJobName_);
  run_->setCaption(frame_.szMailboxTitle());
  tmrArrangeUI.start();
  return true;
}

void FennicApp::close() {
  if (closed_) return;
  closed_ = true;
  run_->FormClose();
  suite::WriteLogLine("Application stopped", kFennicLog);
  emit closed();
}

// ---------------------------------------------------------------- records

void FennicApp::tmrMessageTimer() {
  while (auto message = frame_.takeMessage()) {
    if (message->kind == plat::COPYDATA_LABEL_FILE) {
      wszLabelSource = message->text;
      emit labelFileDelivered();
    } else if (message->kind == plat::COPYDATA_NOTIFY && message->record &&
               plat::senderText(*message->record) == "Autoloader") {
      HandleAutoloaderReply(*message->record);
    }
    if (closed_) return;
  }
}

void FennicApp::HandleAutoloaderReply(const plat::NotifyMessage& record) {
  const std::string action = plat::actionText(record);
  if (action == "Check" || action == "Refresh") return checkAnswered(record);
  if (action == "Reserve") {
    if (plat::resultText(record) != "OK") {
      txtStatus = plat::infoText(record);
      emit robotChanged();
    } else if (nStep == 1) {
      bReserved = true;
      tmrShowStep.start();
    }
    return;
  }
  // Load, unload, reject and the rest: the run's, each in its turn.
  run_->HandleRobotResult(record);
}

void FennicApp::checkAnswered(const plat::NotifyMessage& record) {
  frame::AutoloaderList& list = frame_.autoloaders;
  if (plat::actionText(record) == "Check" && !list.szCheckTarget.empty()) {
    txtStatus = plat::infoText(record);
    suite::AppendLogToFile(
        plat::format("[%s] Harnel notify %s is %s", frame_.szMailboxTitle().c_str(),
                     plat::deviceText(record).c_str(), txtStatus.c_str()),
        suite::sharedLogFilePath());
    emit robotChanged();
    if (nStep == 1 && txtStatus == "Free" && robotCanPrint()) setNextEnabled(true);
    return;
  }
  if (plat::actionText(record) == "Check")
    suite::AppendLogToFile(
        plat::format("[%s] Harnel notify to check dll info", frame_.szMailboxTitle().c_str()),
        suite::sharedLogFilePath());
  tmrGetAutoloaderList.start();
}

bool FennicApp::robotCanPrint() const {
  return !PrinterLabels.empty() || (!WriterLabels.empty() && txtType == "Writer only");
}

void FennicApp::tmrGetAutoloaderListTimer() {
  if (!firstListShown_) {
    firstListShown_ = true;
    emit busyChanged(false);
  }
  frame_.autoloaders.bCheckRequested = false;
  frame_.autoloaders.ScanAutoloaders(false, 0);
}

// ---------------------------------------------------------------- the robot

void FennicApp::cbxAutoloadersChange(int index) {
  emptyCheckSent_ = false;  // the user's choice may ask once more
  frame_.autoloaders.chooseAutoloader(index);
  CheckAutoloader();
}

void FennicApp::sendCheck(const std::string& robotId) {
  frame_.autoloaders.szCheckTarget = std::string(plat::cutUtf8(robotId, 31));
  const std::vector<std::string> args{
      "--Caller", frame_.szMailboxTitle(), "--action", "Check", "--target", robotId};
  const plat::StartResult started = startProgram({frame_.paths.harnel, args, plat::Show::Hidden}, {});
  suite::WriteLogLine(plat::joinCommandLine(args), kFennicLog);
  if (!started.started)
    ports_->userLog("The robots manager could not be started (" + started.error + ")");
}

void FennicApp::CheckAutoloader() {
  setNextEnabled(false);
  txtStatus.clear();
  txtType.clear();
  txtModel.clear();
  WriterLabels.clear();
  PrinterLabels.clear();
  robotShown = false;
  frame::AutoloaderList& list = frame_.autoloaders;
  const int index = list.autoloaderIndex();
  const bool listed = index >= 0 && index < static_cast<int>(list.robots.size());
  // With no robot listed, the answer to a Check without a robot makes the
  // list be read again, and that reading would check again: such a Check
  // goes once per choice of the user, never in a loop.
  if (listed)
    sendCheck(list.robots[index].id);
  else if (!emptyCheckSent_)
    sendCheck(std::string());
  emptyCheckSent_ = emptyCheckSent_ || !listed;
  if (!listed) {
    list.szSelectedAutoloader.clear();
    emit robotChanged();
    return;
  }
  const frame::RobotNode& robot = list.robots[index];
  txtModel = robot.model;
  txtType = robot.style;
  for (const auto& writer : robot.writers) WriterLabels.push_back(writer.second);
  for (const auto& printer : robot.printers) PrinterLabels.push_back(printer.second);
  robotShown = true;
  const bool writerOnly = !WriterLabels.empty() && txtType == "Writer only";
  probe_.arm(PrinterLabels, WriterLabels, writerOnly);
  run_->BuildSlots(WriterLabels, PrinterLabels, writerOnly);
  list.SelectAutoloader(false, {});
  run_->setAutoloader(list.szSelectedAutoloader);
  emit robotChanged();
}

void FennicApp::tmrGetPrinterTypeThreadTimer(int type) {
  run_->setPrinterType(type);
  if (nStep == 1 && type != 0 && txtStatus == "Free") setNextEnabled(true);
}

void FennicApp::tmrAutoloaderOfflineTimer() {
  if (offlineExpected()) return;
  emit messageBox(QString::fromStdString(texts_.errorTitle),
                  QString::fromStdString(texts_.offline));
  txtModel.clear();
  txtStatus.clear();
  txtType.clear();
  WriterLabels.clear();
  PrinterLabels.clear();
  robotShown = false;
  frame_.autoloaders.szSelectedAutoloader.clear();
  emit robotChanged();
  // A run goes on, and its job list stays in view.
  if (run_->bRunning) return;
  nStep = 1;
  ShowStep();
}

void FennicApp::tmrOpenTrayReportTimer() {
  // Every tray that opened since the last report.
  while (const auto request = frame_.trayWatch.openedRequest()) {
    run_->trayOpened(request->command, request->drivePath);
    if (request->drivePath.empty()) break;
    frame_.trayWatch.finish(request->drivePath[0]);
  }
}

bool FennicApp::sendRobotCommand(const std::string& verb, const std::string& target) {
  const std::vector<std::string> args{
      "--caller", frame_.szMailboxTitle(), "--action", verb, "--target", target};
  const plat::StartResult started = startProgram({frame_.paths.harnel, args, plat::Show::Hidden}, {});
  suite::WriteLogLine(plat::joinCommandLine(args), kFennicLog);
  return started.started;
}

}  // namespace fennic
