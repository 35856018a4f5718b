// HarnelApp, the running robots manager without its widgets: it owns and
// wires the engine (RobotManager), the mailbox "ZR Robot Manager:" through
// which other starts hand their commands in, the robot and volume notices,
// the trace and status lines the window shows, and the tray's double click.
// The window only observes it and sends the user's actions; the program's
// own arguments are its first command, parsed here, never mailed to itself.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "devices/drives/media_events.h"
#include "devices/robotlib/robot_events.h"
#include "platform/mailbox/receiver.h"
#include "robots/engine/robot_manager.h"

namespace robots {

class HarnelApp : public QObject {
  Q_OBJECT
 public:
  using Clock = std::chrono::steady_clock;

  // The trace keeps its first line and the newest ones: past kTraceMax
  // lines, the 100 after the first go.
  static constexpr int kTraceMax = 110;

  // `claim` holds "ZR Robot Manager:"; `args` are the program's arguments.
  HarnelApp(plat::mailbox::Claim claim, std::vector<std::string> args, QObject* parent = nullptr);
  ~HarnelApp() override;

  // Starts the engine with the program's arguments as its first command.
  void start();

  // The window is shown at start when one argument is exactly "UI" and the
  // program was not started hidden.
  bool showWindow() const { return showWindow_; }

  RobotManager& engine() { return engine_; }
  const QStringList& trace() const { return trace_; }
  const QString& statusPanel(int panel) const { return status_[panel == 0 ? 0 : 1]; }

  // User actions. Two clicks on the tray icon within the double-click
  // interval open the about box, as does a double click the desktop reports
  // as one.
  void trayClicked(Clock::time_point now = Clock::now());
  void trayDoubleClicked();
  void exitChosen();
  // The desktop's double-click interval; the tray takes at least 500 ms.
  void setDoubleClickInterval(std::chrono::milliseconds interval);

 signals:
  void traceChanged();
  void statusChanged();
  // The about box should open (a double click on the tray icon).
  void aboutRequested();
  // A second start without arguments: the user looks for the window.
  void windowAsked();
  // The engine has closed; the program ends.
  void finished();

 private:
  void appendTrace(const QString& line);
  void closeProgram();
  // Refuses further commands, hands the engine those already taken, closes it.
  void closeEngine();
  void wireNotices();

  RobotManager engine_;
  std::vector<std::string> args_;
  bool showWindow_ = false;
  std::unique_ptr<plat::mailbox::Receiver> receiver_;
  robotlib::RobotEvents robotEvents_;
  drives::MediaEvents mediaEvents_;
  QStringList trace_;
  QString status_[2];
  std::optional<Clock::time_point> lastTrayClick_;
  std::chrono::milliseconds doubleClickInterval_{500};
  bool finished_ = false;
};

}  // namespace robots
