// The running robots manager's owner (see harnel_app.h).
#include "robots/harnel/harnel_app.h"

#include <algorithm>

#include "platform/core/process.h"
#include "robots/engine/device_changes.h"
#include "robots/harnel/handover.h"

namespace robots {

HarnelApp::HarnelApp(plat::mailbox::Claim claim, std::vector<std::string> args, QObject* parent)
    : QObject(parent),
      args_(std::move(args)),
      receiver_(std::make_unique<plat::mailbox::Receiver>(std::move(claim))) {
  for (const std::string& arg : args_) showWindow_ |= arg == "UI";
  showWindow_ = showWindow_ && plat::startedShow() == plat::Show::Normal;

  // Every message to this caption is a command text; its kind is not looked at.
  connect(
      receiver_.get(), &plat::mailbox::Receiver::received, this,
      [this](quint32, const QByteArray& bytes) {
        const std::string_view text(bytes.constData(), bytes.size());
        // A second start without arguments (the user's own start) asks
        // for the window: where no tray shows the icon it is the door.
        if (text.substr(0, text.find('\0')).find_first_not_of(" \t\r\n") == std::string_view::npos)
          emit windowAsked();
        engine_.ReceiveCommand(text);
      });
  connect(&engine_, &RobotManager::traceLine, this, &HarnelApp::appendTrace);
  connect(&engine_, &RobotManager::statusLine, this, [this](int panel, const QString& line) {
    status_[panel == 0 ? 0 : 1] = line;
    emit statusChanged();
  });
  connect(&engine_, &RobotManager::closeRequested, this, &HarnelApp::closeProgram);
  wireNotices();
}

HarnelApp::~HarnelApp() { closeEngine(); }

void HarnelApp::wireNotices() {
  DeviceChanges& devices = engine_.deviceChanges();
  connect(&robotEvents_, &robotlib::RobotEvents::robotArrived, this,
          [&devices] { devices.robotArrived(); });
  connect(&robotEvents_, &robotlib::RobotEvents::robotRemoved, this,
          [&devices] { devices.robotRemoved(); });
  connect(&mediaEvents_, &drives::MediaEvents::volumeArrived, this,
          [&devices](quint32 mask) { devices.volumeArrived(mask); });
  connect(&mediaEvents_, &drives::MediaEvents::volumeRemoved, this, [&devices](quint32 mask) {
    // A letter that is still an optical drive only had its disc taken out.
    devices.volumeRemoved(mask, drives::DriveMap::load().isOptical(firstLetter(mask)));
  });
}

void HarnelApp::start() { engine_.start(argumentTextOf(args_)); }

void HarnelApp::appendTrace(const QString& line) {
  trace_.append(line.split('\n'));
  if (trace_.size() > kTraceMax) trace_.erase(trace_.begin() + 1, trace_.begin() + 101);
  emit traceChanged();
}

void HarnelApp::trayClicked(Clock::time_point now) {
  const bool twice = lastTrayClick_ && now - *lastTrayClick_ < doubleClickInterval_;
  lastTrayClick_ = now;
  if (twice) trayDoubleClicked();
}

void HarnelApp::trayDoubleClicked() {
  lastTrayClick_.reset();  // a third click starts a new pair
  emit aboutRequested();
}

void HarnelApp::setDoubleClickInterval(std::chrono::milliseconds interval) {
  doubleClickInterval_ = std::max(interval, std::chrono::milliseconds(500));
}

void HarnelApp::exitChosen() { engine_.popExitClick(); }

void HarnelApp::closeProgram() {
  if (finished_ || !engine_.mayClose()) return;  // retried once the robot thread is idle
  closeEngine();
  finished_ = true;
  emit finished();
}

void HarnelApp::closeEngine() {
  // The close begins: a start's hand-over is refused from now on, so the
  // start waits for this program to end and serves its command as the next
  // instance. Commands the mailbox already took are the engine's to answer
  // or log at its close (after a failed library start their callers are
  // told "Terminate"): their starters ended believing them handed over.
  receiver_->stopTaking();
  receiver_->deliverPending();
  engine_.shutDown();
}

}  // namespace robots
