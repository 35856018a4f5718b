// HarnelWindow: the running robots manager, started by Harnel once it found
// no instance running. It claims "ZR Robot Manager:" first (a start that lost
// the race hands its command over and ends), then runs HarnelApp and its
// window.
#include <QApplication>
#include <string>
#include <vector>

#include "robots/harnel/frm_main.h"
#include "robots/harnel/handover.h"
#include "robots/harnel/harnel_app.h"
#include "suite/programs.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  int exitCode = 0;
  auto claim = robots::claimOrHandOver(robots::argumentTextOf(args), exitCode);
  if (!claim) return exitCode;

  QApplication application(argc, argv);
  application.setApplicationName(suite::kRobotManagerCaption);
  application.setQuitOnLastWindowClosed(false);
  robots::HarnelApp app(std::move(*claim), args);
  TfrmMain form(app);
  QObject::connect(&app, &robots::HarnelApp::finished, &application, &QApplication::quit);
  app.start();
  return application.exec();
}
