// OrvanePro3, the launcher. With "-INIT" (or "INIT") as an argument it makes
// the installation run and ends without a window; otherwise it starts the
// robots manager and shows the registered applications. "-init" and "/INIT"
// are no installation run.
#include <QApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "frame/app_registration.h"
#include "frame/forms/error_box.h"
#include "frame/icons/suite_icons.h"
#include "frame/language.h"
#include "launcher/forms/main_form.h"
#include "launcher/owner/installation_run.h"
#include "launcher/owner/launcher_app.h"
#include "platform/core/files.h"
#include "platform/core/process.h"
#include "suite/day_log.h"
#include "suite/program_guard.h"
#include "suite/program_start.h"
#include "suite/programs.h"

namespace {

constexpr const char* kLogFile = "Launcher.log";

int installationRun() {
  suite::InitLog();
  suite::SetLogFileName(kLogFile);
  launcher::runInstallation(plat::programFolder(), plat::programPath(), launcher::kInstallationWait,
                            [](launcher::InstallLine kind, const std::string& line) {
                              if (kind == launcher::InstallLine::Note)
                                std::printf("OrvanePro3: note: %s\n", line.c_str());
                              else
                                std::fprintf(stderr, "OrvanePro3: %s\n", line.c_str());
                              suite::WriteLogLine(line, kLogFile);
                            });
  return 0;
}

int run(int argc, char** argv) {
  if (!suite::registryStoreOpens("OrvanePro3", kLogFile)) return suite::kRegistryUnusableExit;
  if (frame::hasInitArgument(std::vector<std::string>(argv + 1, argv + argc)))
    return installationRun();

  const suite::AppInfo& info = suite::launcherApp();
  suite::GuardedApplication<QApplication> application(argc, argv, "OrvanePro3", kLogFile);
  application.showError = frame::showErrorBox;
  // Asked to end (a logout, kill): it ends as its Exit ends it.
  application.closeOnStopSignal([&](const QString&) { application.quit(); });
  application.setApplicationName(info.title);
  icons::setProgramIdentity(info);
  suite::InitLog();
  suite::SetLogFileName(kLogFile);
  suite::WriteLogLine(std::string("Application started Version ") + info.version, kLogFile);
  frame::UseProgramLanguage(plat::programPath());

  launcher::LauncherApp app(plat::programPath());
  app.start();
  launcher::TfrmMain form(app);
  if (plat::startedShow() == plat::Show::Normal) form.show();
  return application.exec();
}

}  // namespace

int main(int argc, char** argv) {
  return suite::guardedMain("OrvanePro3", kLogFile, [&] { return run(argc, argv); });
}
