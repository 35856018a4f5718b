// The caddy change wizard (see caddy_change.h).
#include "labels/print/dialogs/model/caddy_change.h"

#include "labels/print/dialogs/model/dialog_host.h"
#include "platform/core/process.h"
#include "platform/core/text.h"
#include "platform/core/timescale.h"

namespace labeldialogs {

// Runs the caddy change as a sequence of steps, moved on by the Next button and the robots
// manager's replies, with a timer to end waits that bring nothing. The step number is also the
// index into this table, so the order of the texts is fixed: 0 to 4 for one unit, 5 to 8 for the
// other. Next starts the Bypass at step 1 or 5, and only a good reply leads on to step 2 or 6.
// Changes to the buttons go through setButtons, which stores the whole set before it signals,
// since listeners read it back.
const std::array<CaddyStepText, kCaddySteps> kCaddyStepTexts = {{
    {"Setup.Page2.Text.RemoveWriter",
     "1. Please remove the VK3 from TG71A.\n2. Click the \"Next\" button."},
    {"Setup.Page2.Text.RemoveTG71A",
     "1. Please remove the TG71A from printer.\n2. Click the \"Next\" button."},
    {"Setup.Page2.Text.TG71ANewCaddy",
     "1. Pull out the disc caddy from TG71A.\n2. Click the \"Next\" button."},
    {"Setup.Page2.Text.TG71AUnplugUSB",
     "1. Fully insert a new disc caddy into TG71A\n2. Unplug the TG71A USB cable to PC.\n3. "
     "Click the \"Next\" button."},
    {"Setup.Page2.Text.ResetTG71A",
     "1. Turn off TG71A and reboot it to reset the disc caddy.\n2. Install TG71A back to the "
     "printer, then set VK3 back to TG71A.\n3. Connect TG71A to PC, then press \"Finish\" button "
     "to exit the program."},
    {"Setup.Page2.Text.RemoveTG71C",
     "1. Please remove the TG71C from printer.\n2. Click the \"Next\" button."},
    {"Setup.Page2.Text.TG71CNewCaddy",
     "1. Pull out the disc caddy from TG71C.\n2. Click the \"Next\" button."},
    {"Setup.Page2.Text.TG71CUnplugUSB",
     "1. Fully insert a new disc caddy into TG71C\n2. Unplug the TG71C USB cable to PC.\n3. "
     "Click the \"Next\" button."},
    {"Setup.Page2.Text.ResetTG71C",
     "1. Turn off TG71C and reboot it to reset the disc caddy.\n2. Install TG71C back to the "
     "printer.\n3. Connect TG71C to PC, then press \"Finish\" button to exit the program."},
}};

namespace {

// Steps 3 and 7 wait for the unit to be unplugged, 4 and 8 for it to come back; the other steps
// need no Refresh.
bool waitsForRefresh(int step) { return step == 3 || step == 4 || step == 7 || step == 8; }

// "Bypass done": the info's first two lines are "STEP-FORWARD" and
// "ZR_ROBOTS_OK". The robots manager adds a third line, the whole device
// name, when that name does not fit the record's device field.
bool bypassDone(const plat::NotifyMessage& record) {
  if (plat::resultText(record) != "OK") return false;
  const std::string info = plat::infoText(record);
  const std::string_view expected = "STEP-FORWARD\nZR_ROBOTS_OK";
  // The text must end after the expected part or go on with a new line, so "ZR_ROBOTS_OK2" fails.
  // The comparison comes first, so a shorter or empty info is never indexed.
  return info.compare(0, expected.size(), expected) == 0 &&
         (info.size() == expected.size() || info[expected.size()] == '\n');
}

}  // namespace

CaddyChange::CaddyChange(DialogHost& host, QObject* parent) : QObject(parent), host_(host) {
  // Single shot: each start begins a full new wait, and one wait that runs out reports once.
  tmrWaitLimit.setSingleShot(true);
  tmrWaitLimit.setInterval(plat::scaledMs(kCaddyWaitMs));
  connect(&tmrWaitLimit, &QTimer::timeout, this, &CaddyChange::waitLimitReached);
}

void CaddyChange::setButtons(const CaddyButtons& buttons) {
  buttons_ = buttons;
  emit buttonsChanged();
}

void CaddyChange::enter() {
  // The robot is kept: the program forgets its chosen robot while the
  // printer unit is unplugged.
  robotId_ = host_.selectedRobot();
  // With one or more writers the sequence starts at step 0, with none at step 5. The fresh button
  // set clears a Finish or busy state left from an earlier visit.
  nCaddyStep = host_.writerCount() != 0 ? 0 : 5;
  CaddyButtons buttons;
  setButtons(buttons);
  ShowCaddyStep();
}

// Reads the current buttons and changes only what the step needs. A waiting step starts the timer,
// but a step without a wait does not stop a running one; callers do that.
void CaddyChange::ShowCaddyStep() {
  CaddyButtons buttons = buttons_;
  if (waitsForRefresh(nCaddyStep)) {
    buttons.busy = true;  // Next keeps its state
    tmrWaitLimit.start();
  } else {
    buttons.nextEnabled = true;
    buttons.busy = false;
  }
  setButtons(buttons);
  emit stepShown(nCaddyStep);
}

void CaddyChange::sendBypass() {
  CaddyButtons buttons = buttons_;
  buttons.busy = true;
  buttons.cancelEnabled = false;
  buttons.nextEnabled = false;
  setButtons(buttons);
  const std::vector<std::string> printers = host_.printerLabels();
  // With no printer listed the command is built with an empty printer name; otherwise the first
  // one is taken.
  const std::string printer = printers.empty() ? std::string() : printers.front();
  const auto args = robotCommand(host_.mailboxCaption(), "Bypass", printer, "STEP-FORWARD");
  // Set before the manager is started, so a quick answer already finds the wizard waiting.
  bypassSent_ = true;
  tmrWaitLimit.start();
  std::string error;
  host_.diagLog(plat::joinCommandLine(args));
  if (!host_.startRobotsManager(args, &error)) {
    // Nothing will answer after a failed start, so the wait ends at once and Cancel becomes usable
    // again. The step stays as it was.
    tmrWaitLimit.stop();
    giveBackCancel();
    emit problem(QString::fromStdString("The robots manager could not be started: " + error));
  }
}

void CaddyChange::btnNextClick() {
  CaddyButtons buttons = buttons_;
  // Next is disabled before anything else, so a second click cannot skip a step; ShowCaddyStep or
  // a reply enables it again.
  buttons.nextEnabled = false;
  setButtons(buttons);
  switch (nCaddyStep) {
    case 0:
      buttons.cancelEnabled = false;
      setButtons(buttons);
      nCaddyStep = 1;
      ShowCaddyStep();
      break;
    case 1:
    case 5:
      // The step does not change here; handleReply moves it on when the Bypass has succeeded.
      sendBypass();
      break;
    case 2:
    case 3:
    case 6:
    case 7:
      // Leads from 2 to 3 to 4, or from 6 to 7 to 8, so it never crosses from one unit's steps
      // into the other's.
      ++nCaddyStep;
      ShowCaddyStep();
      break;
    default:
      // Steps 4 and 8 are the last ones: Next shows the same step again and starts a new wait for
      // the robot.
      ShowCaddyStep();
      break;
  }
}

bool CaddyChange::btnCancelClick() {
  // Tested first, because cancelEnabled is also true when the button means Finish. False keeps the
  // dialog from returning to its first page.
  if (buttons_.cancelIsFinish) {
    emit programCloseRequested();
    return false;
  }
  if (!buttons_.cancelEnabled) return false;
  // Without this the time limit could report a problem after the user has left the wizard.
  tmrWaitLimit.stop();
  return true;
}

void CaddyChange::handleReply(const plat::NotifyMessage& record) {
  const std::string action = plat::actionText(record);
  if (action == "Bypass") {
    // A failed Bypass changes nothing: the timer runs on and gives Cancel back when it ends.
    if (!bypassDone(record)) return;
    // A late or repeated answer must not throw the wizard back from a later step.
    if (nCaddyStep != 1 && nCaddyStep != 5) return;
    tmrWaitLimit.stop();
    nCaddyStep = host_.writerCount() != 0 ? 2 : 6;
    ShowCaddyStep();
    CaddyButtons buttons = buttons_;
    buttons.nextEnabled = true;
    setButtons(buttons);
  } else if (action == "Refresh") {
    const bool listed = host_.robotListed(robotId_);
    CaddyButtons buttons = buttons_;
    buttons.busy = false;
    // The robot answered: no wait runs on until the user's next step.
    tmrWaitLimit.stop();
    // Finish needs both the last step and the robot kept by enter being listed again. Any other
    // Refresh, such as the one after unplugging at step 3, only enables Next.
    if (listed && (nCaddyStep == 4 || nCaddyStep == 8)) {
      buttons.cancelIsFinish = true;
      buttons.cancelEnabled = true;
    } else {
      buttons.nextEnabled = true;
    }
    setButtons(buttons);
  }
}

void CaddyChange::giveBackCancel() {
  CaddyButtons buttons = buttons_;
  buttons.busy = false;
  buttons.cancelEnabled = true;
  setButtons(buttons);
}

void CaddyChange::waitLimitReached() {
  // The step is kept, so a reply that comes after the limit is still handled as usual.
  giveBackCancel();
  emit problem(
      "The robot has not answered for a long time. Follow the steps on the screen, or press "
      "Cancel to leave the caddy change.");
}

}  // namespace labeldialogs
