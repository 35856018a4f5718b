// The calibration dialog's model and its test print (see print_settings.h).
#include "labels/print/dialogs/model/print_settings.h"

#include <system_error>

#include "devices/printlib/printlib.h"
#include "labels/print/dialogs/model/dialog_host.h"
#include "labels/print/dialogs/model/test_page.h"
#include "platform/core/process.h"
#include "platform/core/text.h"
#include "platform/core/timescale.h"

namespace labeldialogs {
namespace {

// Runs the calibration dialog and its test print as a state machine driven by timers, robot
// answers and printer messages. btnPrintClick saves the values, routes the answers here and sends
// "load"; an "OK" leads to startPrint, the end of the session to a delayed "unload", and the
// answer to that to endTestPrint, which returns to Idle. The value of state_ decides which answer
// or message still counts, so late ones are dropped. Routed answers are shared with the caddy
// change wizard, so routing ends only when neither the test print nor the wizard is waiting, or
// when the window closes.
constexpr int kTestPrintQuality = 1;
constexpr int kPrintNotAvailable = 402;

std::u16string u16(const std::string& text) { return plat::utf8ToUtf16(text); }

}  // namespace

// testPageOf reads the member programFolder_ because the parameter has already been moved from.
// This relies on programFolder_ being declared before testPage_ in the class, as members are
// initialised in declaration order.
PrintSettings::PrintSettings(DialogHost& host, std::filesystem::path programFolder, QObject* parent)
    : QObject(parent),
      caddy(host),
      host_(host),
      programFolder_(std::move(programFolder)),
      testPage_(testPageOf(programFolder_)) {
  tmrUnload.setSingleShot(true);
  tmrUnload.setInterval(plat::scaledMs(100));
  connect(&tmrUnload, &QTimer::timeout, this, [this] { robotCommand("unload"); });
  tmrAnswerLimit.setSingleShot(true);
  tmrAnswerLimit.setInterval(plat::scaledMs(kRobotAnswerMs));
  // One timer bounds both robot waits, so state_ at the timeout tells which command went
  // unanswered.
  connect(&tmrAnswerLimit, &QTimer::timeout, this, [this] {
    endTestPrint(state_ == TestPrint::Unloading
                     ? "The robot did not answer the unload of the printer in time; the disc may "
                       "still be in the printer."
                     : "The robot did not answer the load of the printer in time.");
  });
  connect(&caddy, &CaddyChange::programCloseRequested, this, &PrintSettings::programCloseRequested);
  connect(&caddy, &CaddyChange::problem, this, &PrintSettings::problem);
}

PrintSettings::~PrintSettings() {
  // ZR_Prns_Print was given this object as callback context and the routed lambda captures it too,
  // so both ties are cut before the members go.
  ZR_Prns_Forget(this);
  if (routing_) host_.routeReplies({});
}

std::filesystem::path PrintSettings::testPagePath() const {
  return host_.tempFolder() / "TestPage.bmp";
}

void PrintSettings::setButtons(const SettingsButtons& buttons) {
  buttons_ = buttons;
  emit buttonsChanged();
}

// On page 1 Print, OK, Reset and the tabs are off while Cancel keeps its default of enabled, since
// btnCancelClick is the way back to page 0.
void PrintSettings::setButtonsIdle() {
  SettingsButtons buttons;
  buttons.printShown = page_ == 0;
  buttons.okEnabled = buttons.resetEnabled = page_ == 0;
  buttons.pagesEnabled = page_ == 0;
  setButtons(buttons);
}

void PrintSettings::prepare() {
  progress_ = 0;
  emit progressChanged(0);
  robotId_ = host_.selectedRobot();
  const std::vector<std::string> printers = host_.printerLabels();
  printer_ = printers.empty() ? std::string() : printers.front();
  const auto stored = loadPrintCalibration(robotId_);
  keyFound_ = stored.has_value();
  // kept_ is the copy that Cancel writes back, so it is set here and not changed by later edits or
  // saves.
  if (stored) values_ = kept_ = *stored;
  page_ = 0;
  shown_ = true;
  setButtonsIdle();
  emit valuesChanged();
  emit pageChanged(0);
}

void PrintSettings::setValues(const CalibrationValues& values) {
  values_ = clamped(values);
  emit valuesChanged();
}

void PrintSettings::save() {
  // Without a stored calibration for the robot nothing is written, because keyFound_ stops the
  // call before SavePrintCalibration.
  if (keyFound_ && !SavePrintCalibration(robotId_, values_))
    host_.diagLog("Print position values of [" + robotId_ + "] could not be written");
}

void PrintSettings::btnOKClick() {
  save();
  emit closeRequested();
}

void PrintSettings::btnResetClick() {
  values_ = CalibrationValues{};
  emit valuesChanged();
  save();
}

void PrintSettings::btnCancelClick() {
  if (page_ == 1) {
    // The caddy wizard decides whether it can be left; only when it returns true does the dialog
    // go back to page 0.
    if (caddy.btnCancelClick()) pgctlPrinterSettingChange(0);
    return;
  }
  // Both flags are off during a test print, so Cancel can't close the dialog while a disc is in
  // the robot's hands.
  if (!buttons_.cancelEnabled || !buttons_.pagesEnabled) return;
  values_ = kept_;  // the values of the activation are written back
  emit valuesChanged();
  // Writing is needed although nothing was confirmed, as Reset and Print may already have stored
  // other values.
  save();
  emit closeRequested();
}

void PrintSettings::btnNextClick() {
  // Routing has to be on before the wizard acts in these steps, or the answer to its command could
  // arrive with no one taking it.
  if (caddy.step() == 1 || caddy.step() == 5) takeReplies(true);
  caddy.btnNextClick();
}

void PrintSettings::pgctlPrinterSettingChange(int page) {
  // Any page number other than 1 counts as page 0.
  page_ = page == 1 ? 1 : 0;
  setButtonsIdle();
  emit pageChanged(page_);
  if (page_ == 1) caddy.enter();
}

bool PrintSettings::mayClose() const {
  if (page_ == 1) return caddy.buttons().cancelEnabled;
  return buttons_.cancelEnabled;
}

void PrintSettings::windowClosed() {
  shown_ = false;
  std::error_code ignored;
  std::filesystem::remove(testPagePath(), ignored);
  caddy.tmrWaitLimit.stop();
  takeReplies(false);
}

// ---------------------------------------------------------------- replies

void PrintSettings::takeReplies(bool on) {
  // A repeated call changes nothing, so callers needn't know whether routing is already on.
  if (on == routing_) return;
  routing_ = on;
  if (!on) {
    host_.routeReplies({});
    return;
  }
  host_.routeReplies([this](const plat::NotifyMessage& record) {
    replies_.push_back(record);
    // Handling is put off to the event loop because it may end in takeReplies(false), which would
    // replace the host's callback while that callback is still running. Each record starts its own
    // timer; the first drain may empty the queue and the later ones then find nothing to do.
    QTimer::singleShot(plat::scaledMs(2), this, &PrintSettings::drainReplies);
  });
}

void PrintSettings::drainReplies() {
  while (!replies_.empty()) {
    const plat::NotifyMessage record = replies_.front();
    // The record is copied and removed before it is handled, so a nested drain can't handle it
    // twice.
    replies_.pop_front();
    HandleCalibrationReply(record);
  }
}

void PrintSettings::HandleCalibrationReply(const plat::NotifyMessage& record) {
  if (plat::senderText(record) != "Autoloader") return;
  const std::string action = plat::actionText(record);
  const bool ok = plat::resultText(record) == "OK";
  // The action must match the state: a "load" answer that comes after the time limit finds Idle
  // and is ignored.
  if (action == "load" && state_ == TestPrint::Loading) {
    tmrAnswerLimit.stop();
    if (ok)
      startPrint();
    else
      endTestPrint("The disc could not be loaded into the printer (" + plat::infoText(record) +
                   ").");
  } else if (action == "unload" && state_ == TestPrint::Unloading) {
    tmrAnswerLimit.stop();
    endTestPrint(ok ? std::string()
                    : "The disc could not be taken out of the printer (" + plat::infoText(record) +
                          ").");
  } else if (action == "Bypass") {
    caddy.handleReply(record);
  } else if (action == "Refresh") {
    // A "Refresh" belongs to the wizard only while it waits for the robot; otherwise it is passed
    // on to the host.
    if (caddy.waitingForRobot())
      caddy.handleReply(record);
    else
      host_.robotListed(robotId_);  // the robot list follows the change
  }
}

// ---------------------------------------------------------------- test print

void PrintSettings::robotCommand(const char* action) {
  const auto args = labeldialogs::robotCommand(host_.mailboxCaption(), action, printer_);
  host_.diagLog(plat::joinCommandLine(args));
  // State and time limit are set before the start, so an answer finds the state it belongs to; a
  // failed start undoes both through endTestPrint.
  state_ = std::string_view(action) == "load" ? TestPrint::Loading : TestPrint::Unloading;
  tmrAnswerLimit.start();
  std::string error;
  if (!host_.startRobotsManager(args, &error)) {
    tmrAnswerLimit.stop();
    endTestPrint("The robots manager could not be started: " + error);
  }
}

void PrintSettings::btnPrintClick() {
  if (state_ != TestPrint::Idle || page_ != 0) return;
  if (printer_.empty()) {
    emit problem("The chosen robot has no printer to print on.");
    return;
  }
  progress_ = 0;
  emit progressChanged(0);
  SettingsButtons busy = buttons_;
  busy.printEnabled = busy.cancelEnabled = busy.okEnabled = busy.resetEnabled = false;
  busy.pagesEnabled = false;
  setButtons(busy);
  save();  // the print uses the values on screen
  takeReplies(true);
  robotCommand("load");
  // A failed start has already returned the state to Idle, and then no page is written. Otherwise
  // the page is written while the robot loads; answers wait for the event loop, so startPrint
  // can't run before this call returns.
  if (state_ == TestPrint::Loading) writeTestPage();
}

void PrintSettings::writeTestPage() {
  const std::filesystem::path page = testPagePath();
  // The page is saved under a second name and then renamed, so a partly written picture never
  // stands under the name the printer library is given.
  const std::filesystem::path part = page.string() + ".part";
  std::error_code ec;
  if (testPage_.save(QString::fromStdString(part.string()), "BMP"))
    std::filesystem::rename(part, page, ec);
  else
    ec = std::make_error_code(std::errc::io_error);
  if (ec) host_.diagLog("The test page could not be written to [" + page.string() + "]");
}

void PrintSettings::startPrint() {
  state_ = TestPrint::Printing;
  session_ = ZR_Prns_Print(u16(printer_).c_str(), u16(testPagePath().string()).c_str(),
                           kTestPrintQuality, this, &PrintSettings::PrintCallback);
  host_.diagLog(
      plat::format("Start printing [%s] to [%s]", testPagePath().c_str(), printer_.c_str()));
  // A session number below 1 means no print began and no end message will follow, so the unload is
  // started from here. The disc is already in the printer at this point.
  if (session_ < 1) {
    host_.diagLog(plat::format("The printer library refused the test print (%d)", session_));
    emit problem("The printer could not start the test print; the disc is taken out again.");
    unloadLater();
  }
}

void PrintSettings::unloadLater() { tmrUnload.start(); }

int PrintSettings::PrintCallback(void* context, int session, int message, int value) {
  auto* self = static_cast<PrintSettings*>(context);
  // The queued call moves the message to the dialog's own thread and lets ZR_Prns_Print return
  // first, so session_ is set when onPrintMessage compares it. Qt drops the call if the dialog is
  // destroyed before it runs.
  QMetaObject::invokeMethod(
      self, [self, session, message, value] { self->onPrintMessage(session, message, value); },
      Qt::QueuedConnection);
  return 1;
}

void PrintSettings::onPrintMessage(int session, int message, int value) {
  // Messages of an earlier session, or those after the end was seen, are ignored; a second end
  // message would otherwise start another unload.
  if (state_ != TestPrint::Printing || session != session_) return;
  if (message == ZR_PRN_MSG_PROGRESS) {
    progress_ = value;
    emit progressChanged(value);
    host_.diagLog(plat::format("Printing job of session %d is processed %d %%.", session, value));
    return;
  }
  if (message != ZR_PRN_MSG_END) {
    host_.diagLog(plat::format("Check the wParam = %d", message));
    return;
  }
  switch (value) {
    case ZR_PRN_COMPLETED:
      host_.diagLog(plat::format("Printing job of session %d is completed.", session));
      break;
    case ZR_PRN_CANCELED:
      host_.diagLog(plat::format("Printing job of session %d is canceled.", session));
      break;
    case kPrintNotAvailable:
      host_.diagLog(plat::format("Printing job of session %d is not available.", session));
      break;
    default:
      host_.diagLog(plat::format("Check the lParam = %d", value));
      break;
  }
  // A canceled or failed print takes the same way out as a completed one, as the disc must leave
  // the printer in either case.
  if (value != ZR_PRN_COMPLETED)
    emit problem("The test print did not complete; the disc is taken out again.");
  state_ = TestPrint::Unloading;  // no further message of the session counts
  unloadLater();
}

// Every end of a test print comes through here, and an empty reason means success. Both timers are
// stopped so that neither can fire into a later test print.
void PrintSettings::endTestPrint(const std::string& why) {
  state_ = TestPrint::Idle;
  tmrUnload.stop();
  tmrAnswerLimit.stop();
  // The wizard may still be waiting for an answer over the same route, which then stays open.
  if (!caddy.waitingForRobot()) takeReplies(false);
  setButtonsIdle();
  if (!why.empty()) {
    host_.diagLog(why);
    emit problem(QString::fromStdString(why));
  }
}

}  // namespace labeldialogs
