// The robot-drive front end's owner; see cycle_owner.h.
#include "frontends/drivecycle/cycle_owner.h"

#include "platform/core/timescale.h"
#include "suite/day_log.h"

namespace drivecycle {

CycleOwner::CycleOwner(const suite::AppInfo& app, CycleRules rules, CycleProgram& program,
                       QObject* parent)
    : WizardOwner(app, {wizard::CheckStyle::RobotFree, 5}, parent),
      ports_(frame(), robotCommands()),
      cycle_(rules, ports_, program, this) {
  tmrOpenTrayReport.setSingleShot(true);
  tmrOpenTrayReport.setInterval(plat::scaledMs(2));
  tmrReserveAnswer.setSingleShot(true);
  connect(&tmrOpenTrayReport, &QTimer::timeout, this, &CycleOwner::tmrOpenTrayReportTimer);
  connect(&tmrReserveAnswer, &QTimer::timeout, this, [this] {
    suite::ProgramLog("No answer from the robots manager to Reserve");
    viewToSet().status =
        texts().popup("Popup.Content.RobotsManagerSilent", "The robots manager does not answer.");
    publishAutoloader();
    buttonsToSet().next.enabled = true;
    publishButtons();
  });
  ports_.memoShown = [this](const QString& line) {
    memoLines_ << line;
    emit memoLine(line);
  };
  // The frame's own user-log lines go to the memo too.
  connect(&frame(), &frame::Frame::userLogLine, this, ports_.memoShown);
  wireCycle();
}

CycleOwner::~CycleOwner() = default;

void CycleOwner::wireCycle() {
  connect(&frame(), &frame::Frame::discReady, this,
          [this](char letter) { cycle_.OnDiscReady(letter, true); });
  connect(&frame().driveWatch, &frame::DriveWatch::volumeRemoved, this,
          [this](char letter) { cycle_.OnDiscReady(letter, false); });
  connect(&frame().trayWatch, &frame::TrayWatch::trayOpened, &tmrOpenTrayReport,
          qOverload<>(&QTimer::start));
  const wizard::Texts& t = texts();
  connect(&cycle_, &DriveCycle::robotAlarm, this, [this, &t](CycleAlarm alarm) {
    notify({wizard::Notice::Kind::Error,
            t.popup("Popup.Title.Error", "Error"),
            t.popup(alarmKey(alarm), alarmDefault(alarm)),
            wizard::Notice::Choice::Ok,
            {}});
  });
  connect(&cycle_, &DriveCycle::loaderEmptyQuestion, this, [this, &t] {
    notify({wizard::Notice::Kind::Question, t.popup("Popup.Title.LoaderEmpty", "Loader is Empty"),
            t.popup("Popup.Content.LoaderEmpty", "Would you like to continue?"),
            wizard::Notice::Choice::YesNo, [this](bool yes) {
              if (yes)
                cycle_.continueRun();
              else
                cycle_.endRun();
            }});
  });
  connect(&cycle_, &DriveCycle::closeQuestion, this, [this, &t] {
    notify({wizard::Notice::Kind::Warning, t.popup("Popup.Title.ExitAgterDiscDone", "Exit"),
            t.popup("Popup.Content.ExitAgterDiscDone"), wizard::Notice::Choice::OkCancel,
            [this](bool ok) {
              cycle_.closeConfirmed(ok);
              buttonsToSet().cancel.enabled = !ok;
              publishButtons();
            }});
  });
  connect(&cycle_, &DriveCycle::continueOffered, this, [this](bool shown) {
    buttonsToSet().continueRun = {shown, shown};
    publishButtons();
  });
  connect(&cycle_, &DriveCycle::closeNow, this, &CycleOwner::close);
  connect(&cycle_, &DriveCycle::ended, this, [this] {
    emit busyChanged(false);
    buttonsToSet().cancelIsFinish = true;
    buttonsToSet().cancel.enabled = true;
    publishButtons();
  });
}

void CycleOwner::nextClicked() {
  if (step() != 0) return;
  buttonsToSet().next.enabled = false;
  publishButtons();
  if (!robotCommands().send("Reserve", selectedAutoloader())) {
    viewToSet().status = texts().popup("Popup.Content.RobotsManagerNotStarted",
                                       "The robots manager cannot be started.");
    publishAutoloader();
    return;
  }
  tmrReserveAnswer.setInterval(answerLimit);
  tmrReserveAnswer.start();
}

void CycleOwner::backClicked() {
  if (step() != 1) return;
  buttonsToSet().back.enabled = false;
  robotCommands().send("Release", selectedAutoloader());
  setStep(0);
  buttonsToSet().next.enabled = true;
  ShowStep();
}

void CycleOwner::robotAnswer(const plat::NotifyMessage& answer) {
  const std::string action = plat::actionText(answer);
  if (action == "Reserve") return reserveAnswered(answer);
  if (action == "load" || action == "unload" || action == "reject")
    cycle_.HandleAutoloaderReply(answer);
}

void CycleOwner::reserveAnswered(const plat::NotifyMessage& answer) {
  if (!tmrReserveAnswer.isActive()) return;  // not waited for (or too late)
  tmrReserveAnswer.stop();
  if (plat::resultText(answer) == "OK" && step() == 0) {
    setStep(1);
    ShowStep();
    return;
  }
  const std::string info = plat::infoText(answer);
  viewToSet().status = QString::fromStdString(info.substr(0, info.find('\n')));
  publishAutoloader();
}

void CycleOwner::otherRecord(const plat::NotifyMessage& record) {
  const int w = cycle_.writerOfDevice(plat::deviceText(record));
  cycle_.toolAlive(w);
  toolRecord(w, record);
}

bool CycleOwner::FormCloseQuery() { return !cycle_.runStarted() || cycle_.FormCloseQuery(); }

void CycleOwner::startRun() {
  emit busyChanged(true);
  cycle_.setWriters(autoloaderView().writers);
  cycle_.startRun();
}

bool CycleOwner::startDiscInformation(int w) {
  const Writer& writer = cycle_.writers()[std::size_t(w)];
  const std::vector<std::string> args = {"--caller", frame().szMailboxTitle(), "--target",
                                         writer.drive};
  const plat::StartResult started = starter({frame().paths.testrel, args, plat::Show::Hidden}, {});
  suite::ProgramLog("Calling Testrel [" + plat::joinCommandLine(args) + "]");
  if (started.started) cycle_.toolStarted(w);
  return started.started;
}

void CycleOwner::tmrOpenTrayReportTimer() {
  while (const auto request = frame().trayWatch.openedRequest()) {
    cycle_.trayOpened(request->command, request->drivePath);
    if (request->drivePath.empty()) break;
    frame().trayWatch.finish(request->drivePath[0]);
  }
}

}  // namespace drivecycle
