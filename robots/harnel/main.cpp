// HarnelWindow: the running robots manager, started by Harnel once it found
// no instance running. It claims "ZR Robot Manager:" first (a start that lost
// the race hands its command over and ends), then runs HarnelApp: with its
// window and tray icon where a display exists, windowless where none does,
// so that a caller's command is answered either way.
#include <QApplication>
#include <QCoreApplication>
#include <string>
#include <vector>

#include "robots/harnel/frm_main.h"
#include "robots/harnel/handover.h"
#include "robots/harnel/harnel_app.h"
#include "robots/shared/display.h"
#include "suite/programs.h"

namespace {

int runWindowless(int argc, char** argv, plat::mailbox::Claim claim,
                  const std::vector<std::string>& args) {
  QCoreApplication application(argc, argv);
  application.setApplicationName(suite::kRobotManagerCaption);
  robots::HarnelApp app(std::move(claim), args);
  QObject::connect(&app, &robots::HarnelApp::finished, &application, &QCoreApplication::quit);
  app.start();
  return application.exec();
}

int runWithWindow(int argc, char** argv, plat::mailbox::Claim claim,
                  const std::vector<std::string>& args) {
  QApplication application(argc, argv);
  application.setApplicationName(suite::kRobotManagerCaption);
  application.setQuitOnLastWindowClosed(false);
  robots::HarnelApp app(std::move(claim), args);
  TfrmMain form(app);
  QObject::connect(&app, &robots::HarnelApp::finished, &application, &QApplication::quit);
  app.start();
  return application.exec();
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  int exitCode = 0;
  auto claim = robots::claimOrHandOver(robots::argumentTextOf(args), exitCode);
  if (!claim) return exitCode;
  if (!robots::displayAvailable()) return runWindowless(argc, argv, std::move(*claim), args);
  return runWithWindow(argc, argv, std::move(*claim), args);
}
