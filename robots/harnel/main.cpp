// HarnelWindow: the running robots manager, started by Harnel once it found
// no instance running. It claims "ZR Robot Manager:" first (a start that lost
// the race hands its command over and ends), registers the program, steps
// aside for a newer version and stops for "shutdown" or "INSTALL"; then it
// runs HarnelApp: with its window and tray icon where a display exists,
// windowless where none does, so that a caller's command is answered either
// way.
#include <QApplication>
#include <QCoreApplication>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "frame/forms/error_box.h"
#include "frame/forms/window_place.h"
#include "frame/icons/suite_icons.h"
#include "frame/qt_translations.h"
#include "platform/core/files.h"
#include "platform/core/process.h"
#include "robots/engine/command_line.h"
#include "robots/engine/log_name.h"
#include "robots/engine/registration.h"
#include "robots/harnel/frm_main.h"
#include "robots/harnel/handover.h"
#include "robots/harnel/harnel_app.h"
#include "robots/shared/display.h"
#include "suite/program_guard.h"
#include "suite/program_start.h"
#include "suite/programs.h"

namespace {

// The steps before the robots manager runs. Their exit code when the start
// ends here: an unusable registry store, a newer version that takes over, or
// a start that only registers ("INSTALL") or finds nothing to shut down.
std::optional<int> endsBeforeRunning(std::optional<plat::mailbox::Claim>& claim,
                                     const std::vector<std::string>& args) {
  if (!suite::registryStoreOpens("Harnel", robots::kLogFile)) return suite::kRegistryUnusableExit;
  // Callers start Harnel, beside this program: its path is the one registered.
  const std::filesystem::path harnel = plat::programFolder() / "Harnel";
  robots::RegisterRobotManager(harnel);
  if (const auto newer = robots::FindNewerVersion(harnel)) {
    claim.reset();  // the newer program claims the caption itself
    plat::startProgram(*newer, args, plat::Show::Normal);
    return 0;
  }
  const std::string argumentText = robots::argumentTextOf(args);
  if (robots::hasWholeArgument(argumentText, "shutdown") ||
      robots::hasWholeArgument(argumentText, "INSTALL")) {
    return 0;
  }
  return std::nullopt;
}

// SIGTERM and SIGINT close the robots manager as its "Exit" does: once the
// robot thread is idle, every robot parked and the robot library closed.
template <class Application>
void closeAsExitDoes(Application& application, robots::HarnelApp& app) {
  application.closeOnStopSignal([&app](const QString&) { app.exitChosen(); });
}

int runWindowless(int argc, char** argv, plat::mailbox::Claim claim,
                  const std::vector<std::string>& args) {
  suite::GuardedApplication<QCoreApplication> application(argc, argv, "Harnel", robots::kLogFile);
  application.setApplicationName(suite::kRobotManagerCaption);
  robots::HarnelApp app(std::move(claim), args);
  QObject::connect(&app, &robots::HarnelApp::finished, &application, &QCoreApplication::quit);
  closeAsExitDoes(application, app);
  app.start();
  return application.exec();
}

int runWithWindow(int argc, char** argv, plat::mailbox::Claim claim,
                  const std::vector<std::string>& args) {
  suite::GuardedApplication<QApplication> application(argc, argv, "Harnel", robots::kLogFile);
  application.showError = frame::showErrorBox;
  frame::keepWindowsOnScreen();
  application.setApplicationName(suite::kRobotManagerCaption);
  application.setQuitOnLastWindowClosed(false);
  frame::UseQtTranslations();
  icons::setProgramIdentity(suite::robotsManagerApp());
  robots::HarnelApp app(std::move(claim), args);
  TfrmMain form(app);
  QObject::connect(&app, &robots::HarnelApp::finished, &application, &QApplication::quit);
  closeAsExitDoes(application, app);
  app.start();
  return application.exec();
}

int run(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  int exitCode = 0;
  auto claim = robots::claimOrHandOver(robots::argumentTextOf(args), exitCode);
  if (!claim) return exitCode;
  if (const auto ended = endsBeforeRunning(claim, args)) return *ended;
  if (!robots::displayAvailable()) return runWindowless(argc, argv, std::move(*claim), args);
  return runWithWindow(argc, argv, std::move(*claim), args);
}

}  // namespace

int main(int argc, char** argv) {
  return suite::guardedMain("Harnel", robots::kLogFile, [&] { return run(argc, argv); });
}
