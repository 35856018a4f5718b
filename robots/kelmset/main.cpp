// Kelmset, the robot service window: shows the robot model, the current
// command and its status for one named service, and hides once the command
// is ready. Without a service name ("/name" in its command line) it ends
// after 100 ms. Where no display exists it polls without its window.
#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <string>
#include <vector>

#include "frame/forms/error_box.h"
#include "frame/forms/window_place.h"
#include "frame/icons/suite_icons.h"
#include "frame/qt_translations.h"
#include "platform/core/process.h"
#include "platform/core/timescale.h"
#include "robots/kelmset/frm_main.h"
#include "robots/kelmset/service_poll.h"
#include "robots/shared/display.h"
#include "suite/program_guard.h"
#include "suite/programs.h"

namespace {

constexpr const char* kLogFile = "Kelmset.log";

int runWindowless(int argc, char** argv, const std::string& name) {
  suite::GuardedApplication<QCoreApplication> app(argc, argv, "Kelmset", kLogFile);
  kelmset::ServicePoll poll(name);
  if (name.empty()) {
    QTimer::singleShot(plat::scaled(100), &app, &QCoreApplication::quit);
  } else {
    poll.start();
  }
  return app.exec();
}

int runWithWindow(int argc, char** argv, const std::string& name) {
  suite::GuardedApplication<QApplication> app(argc, argv, "Kelmset", kLogFile);
  app.showError = frame::showErrorBox;
  frame::keepWindowsOnScreen();
  app.setQuitOnLastWindowClosed(false);
  frame::UseQtTranslations();
  icons::setProgramIdentity(suite::robotsManagerApp());
  TFormMain form(name);
  form.FormCreate();
  if (plat::startedShow() == plat::Show::Normal) form.show();
  return app.exec();
}

int run(int argc, char** argv) {
  const std::string name =
      kelmset::serviceName(plat::joinCommandLine(std::vector<std::string>(argv + 1, argv + argc)));
  if (!robots::displayAvailable()) return runWindowless(argc, argv, name);
  return runWithWindow(argc, argv, name);
}

}  // namespace

int main(int argc, char** argv) {
  return suite::guardedMain("Kelmset", kLogFile, [&] { return run(argc, argv); });
}
