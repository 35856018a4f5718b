// Kestrin, the queue manager: single-instance start with the hand-over of a
// second start's arguments, then the queue manager (QueueManager) and its
// main window.
#include <QApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "frame/app_registration.h"
#include "frame/forms/error_box.h"
#include "frame/forms/window_place.h"
#include "frame/icons/suite_icons.h"
#include "frame/language.h"
#include "frame/single_instance.h"
#include "platform/core/files.h"
#include "queue/kestrin/main_form.h"
#include "queue/manager/queue_manager.h"
#include "suite/day_log.h"
#include "suite/program_guard.h"
#include "suite/program_start.h"

namespace {

// Runs the program from the registry check to the event loop. A start first tries to claim the
// single instance; without the claim it ends with the hand-over's exit code. With it, the
// application object, log and language are set up before the manager, which takes over the claim,
// and the main window is built last.
constexpr const char* kDayLogFile = "ZRQueneManager.log";

int run(int argc, char** argv) {
  if (!suite::registryStoreOpens("Kestrin", kDayLogFile)) return suite::kRegistryUnusableExit;
  const std::vector<std::string> args(argv + 1, argv + argc);
  const suite::AppInfo& app = *suite::findApp("Kestrin");
  const auto programPath = plat::programPath();

  frame::RegisterVersionKey(app, programPath);
  frame::SingleStart start = frame::claimOrHandOverStart(app.caption, args);
  if (!start.claim) {
    if (start.exitCode != 0)
      std::fprintf(stderr, "Kestrin: the running queue manager did not take the command: %s\n",
                   start.error.c_str());
    return start.exitCode;
  }

  // Registered ("INIT") or handed over to a newer version: nothing more to do.
  if (frame::startUp(app, args, programPath) != frame::StartDecision::Run) return 0;

  // Created only now, so a start that hands over its arguments or has nothing to run ends without
  // a GUI application.
  suite::GuardedApplication<QApplication> application(argc, argv, "Kestrin", kDayLogFile);
  application.showError = frame::showErrorBox;
  frame::keepWindowsOnScreen();
  application.setApplicationName(app.title);
  // Hiding or closing the last window must not end the program; the manager's closed signal does
  // that through quit.
  application.setQuitOnLastWindowClosed(false);
  icons::setProgramIdentity(app);
  suite::InitLog();
  suite::SetLogFileName(kDayLogFile);
  suite::WriteLogLine(std::string("Application started Version ") + app.version, kDayLogFile);
  frame::UseProgramLanguage(programPath);

  kestrin::QueueManager manager(app, args);
  manager.start(std::move(*start.claim));
  // Declared after the manager because it keeps a reference to it: locals are destroyed in reverse
  // order, so the form goes first. Its constructor also reads the robots and the selected robot
  // that the manager holds by then.
  kestrin::TfrmMain form(manager, app);
  QObject::connect(&manager, &kestrin::QueueManager::closed, &application, &QCoreApplication::quit);
  application.closeOnStopSignal(
      [&manager](const QString& name) { manager.stopRequested(name.toStdString()); });
  return application.exec();
}

}  // namespace

int main(int argc, char** argv) {
  return suite::guardedMain("Kestrin", kDayLogFile, [&] { return run(argc, argv); });
}
