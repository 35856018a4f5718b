// The autoloader step of every front end: the robot list the robots
// manager's "Check" answers bring, the listing of the chosen robot, its own
// "Check" and the answer in the status line, and the bounded waits for both.
#include <algorithm>

#include "frame/wizard/wizard_owner.h"
#include "platform/core/timescale.h"
#include "suite/day_log.h"

namespace wizard {
namespace {

constexpr std::chrono::milliseconds kRetryScan{10000};

QString firstLine(const std::string& text) {
  return QString::fromStdString(text.substr(0, text.find('\n')));
}

}  // namespace

QString WizardOwner::robotsManagerSilentText() const {
  return texts_.popup("Popup.Content.RobotsManagerSilent", "The robots manager does not answer.");
}

void WizardOwner::chooseAutoloader(int index) {
  frame_.autoloaders.chooseAutoloader(index);
  view_.index = index;
  buttons_.next.enabled = false;
  publishButtons();
  CheckAutoloader();
}

// ---------------------------------------------------------------- answers

void WizardOwner::HandleAutoloaderReply(const plat::NotifyMessage& answer) {
  const std::string action = plat::actionText(answer);
  if (action == "Check" || action == "Refresh") {
    checkAnswered(answer);
  } else {
    robotAnswer(answer);
  }
}

void WizardOwner::checkAnswered(const plat::NotifyMessage& answer) {
  frame::AutoloaderList& list = frame_.autoloaders;
  const bool check = plat::actionText(answer) == "Check";
  if (style_.check != CheckStyle::FirstDevice) stopScanDisplay();
  if (style_.check == CheckStyle::FirstDevice) {
    if (check && !list.szCheckTarget.empty()) {
      tmrCheckAnswer.stop();
      view_.status = QString::fromStdString(plat::infoText(answer));
      emit autoloaderChanged();
      suite::ProgramLog("[" + frame_.szMailboxTitle() + "] Harnel notify " +
                        plat::deviceText(answer) + " is " + plat::infoText(answer));
      return;
    }
    // The robot list (or a device change at the robots manager): read it again.
    suite::ProgramLog("[" + frame_.szMailboxTitle() + "] Harnel notify to check dll info");
    tmrScanAnswer.stop();
    tmrGetAutoloaderList.start();
    return;
  }
  if (list.bCheckRequested) {
    list.bCheckRequested = false;
    tmrScanAnswer.stop();
    rescan();
    CheckAutoloader();
  } else if (check) {
    tmrCheckAnswer.stop();
    view_.status = firstLine(plat::infoText(answer));
    emit autoloaderChanged();
    if (style_.check == CheckStyle::RobotFree && step_ == firstStep()) robotStatusAnswered();
  } else {
    rescan();
  }
}

// The first step shows the robot's state as it is now: Next only for a free
// robot (and none while a reservation is on its way), and the robot asked
// again in a while, free or not, as another program may take or release it.
void WizardOwner::robotStatusAnswered() {
  const bool next = view_.status == u"Free" && robotUsable() && !reserving();
  if (buttons_.next.enabled != next) {
    buttons_.next.enabled = next;
    publishButtons();
  }
  tmrCheckAgain.start();
}

void WizardOwner::reservationRefused(const std::string& info) {
  view_.status = firstLine(info);
  emit autoloaderChanged();
  buttons_.next.enabled = false;
  publishButtons();
  if (style_.check == CheckStyle::RobotFree && step_ == firstStep()) tmrCheckAgain.start();
}

void WizardOwner::rescan() {
  frame_.autoloaders.bCheckRequested = false;
  frame_.autoloaders.ScanAutoloaders(false, 0);
  showAutoloaderList();
}

// The scan's list as the step shows it (the frame tells names and index
// through its signals; the first run also ends the scan display).
void WizardOwner::showAutoloaderList() {
  const frame::AutoloaderList& list = frame_.autoloaders;
  view_.index = list.autoloaderIndex();
  emit autoloaderChanged();
}

// ---------------------------------------------------------------- listing

void WizardOwner::CheckAutoloader() {
  frame::AutoloaderList& list = frame_.autoloaders;
  if (style_.check == CheckStyle::FirstDevice) stopScanDisplay();
  buttons_.next.enabled = false;
  view_.status.clear();
  view_.statusShown = false;
  view_.typeShown = false;
  view_.type.clear();
  view_.modelShown = false;
  view_.model.clear();
  view_.writers.clear();
  view_.printers.clear();
  const int index = list.autoloaderIndex();
  const bool listed = index >= 0 && index < static_cast<int>(list.robots.size());

  if (style_.check == CheckStyle::FirstDevice) {
    list.szCheckTarget =
        index >= 0 && index < static_cast<int>(list.devices.size()) ? list.devices[index] : "";
    if (!list.szCheckTarget.empty()) sendCheck(list.szCheckTarget);
  } else if (!listed) {
    list.szCheckTarget.clear();
  } else {
    list.szCheckTarget =
        index < static_cast<int>(list.devices.size()) ? list.devices[std::size_t(index)] : "";
  }

  if (!listed) {
    list.szSelectedAutoloader.clear();
    publishButtons();
    emit autoloaderChanged();
    autoloaderListed(nullptr);
    return;
  }
  const frame::RobotNode& node = list.robots[std::size_t(index)];
  listRobot(node);
  list.SelectAutoloader(false, {});
  if (style_.check == CheckStyle::FirstDevice) {
    buttons_.next.enabled = !view_.writers.isEmpty() && view_.type != u"Printer only";
  } else {
    list.bCheckRequested = false;
    sendCheck(list.szSelectedAutoloader);
  }
  publishButtons();
  emit autoloaderChanged();
  autoloaderListed(&node);
}

void WizardOwner::listRobot(const frame::RobotNode& node) {
  view_.modelShown = true;
  view_.model = QString::fromStdString(node.model);
  for (const auto& writer : node.writers)
    if (!writer.second.empty()) view_.writers << QString::fromStdString(writer.second);
  for (const auto& printer : node.printers)
    if (!printer.second.empty()) view_.printers << QString::fromStdString(printer.second);
  view_.type = QString::fromStdString(node.style);
  view_.typeShown = true;
  view_.statusShown = true;
}

// ---------------------------------------------------------------- bounded waits

void WizardOwner::sendCheck(const std::string& target) {
  std::string why;
  if (!commands_.send("Check", target, {}, &why)) {
    view_.status = texts_.popup("Popup.Content.RobotsManagerNotStarted",
                                "The robots manager cannot be started.");
    view_.statusShown = true;
    return;
  }
  tmrCheckAnswer.setInterval(answerLimit);
  tmrCheckAnswer.start();
}

void WizardOwner::checkTimedOut() {
  suite::ProgramLog("No answer from the robots manager to [" + commands_.lastCommandLine() + "]");
  view_.status = robotsManagerSilentText();
  view_.statusShown = true;
  emit autoloaderChanged();
}

// The robot list's "Check" (no target): its answer makes the owner read
// the robot tree again.
void WizardOwner::tmrCheckRobotTimer() {
  frame::AutoloaderList& list = frame_.autoloaders;
  list.tmrCheckRobot.stop();
  list.tmrCheckRobot.setInterval(plat::scaledMs(10));
  list.szCheckTarget.clear();
  list.bCheckRequested = true;
  std::string why;
  const bool started = commands_.send("Check", {}, {}, &why);
  // As the frame's own "Check" tells it (a failed start reaches the user log).
  emit list.checkStarted(started);
  if (!started) emit list.checkFailed(QString::fromStdString(why));
}

void WizardOwner::scanStarted(bool started) {
  if (started) {
    tmrScanAnswer.setInterval(answerLimit);
    tmrScanAnswer.start();
    return;
  }
  stopScanDisplay();
  view_.names = QStringList{texts_.popup("Popup.Content.RobotsManagerNotStarted",
                                         "The robots manager cannot be started.")};
  view_.index = 0;
  view_.listEnabled = false;
  emit autoloaderChanged();
}

// No robot list came: say so, and ask again a while later.
void WizardOwner::scanTimedOut() {
  suite::ProgramLog("No answer from the robots manager to the robot list's Check");
  stopScanDisplay();
  if (frame_.autoloaders.robots.empty()) {
    view_.names = QStringList{robotsManagerSilentText()};
    view_.index = 0;
    view_.listEnabled = false;
  }
  view_.status = robotsManagerSilentText();
  view_.statusShown = true;
  emit autoloaderChanged();
  frame_.autoloaders.armCheck(static_cast<int>(kRetryScan.count()));
}

void WizardOwner::autoloaderWentOffline() {
  notify({Notice::Kind::Error,
          texts_.popup("Popup.Title.Error", "Error"),
          texts_.popup("Popup.Content.AutoloaderOffline", "Selected autoloader went offline."),
          Notice::Choice::Ok,
          {}});
  view_.model.clear();
  view_.status.clear();
  view_.type.clear();
  view_.writers.clear();
  view_.printers.clear();
  emit autoloaderChanged();
  frame_.autoloaders.szSelectedAutoloader.clear();
  // Nothing is chosen now: Next waits for the next robot chosen and checked.
  buttons_.next.enabled = false;
  step_ = firstStep();
  ShowStep();
}

}  // namespace wizard
