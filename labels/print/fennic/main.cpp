// Fennic, the print-label program: a plain start (registration, "INIT", a
// newer version), then its owner (FennicApp) on the first free
// "OrvanePro3:Fennic<n>" caption and its main window.
#include <QApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "frame/app_registration.h"
#include "frame/forms/error_box.h"
#include "frame/icons/suite_icons.h"
#include "frame/language.h"
#include "labels/print/fennic/main_form.h"
#include "labels/print/owner/fennic_app.h"
#include "labels/print/owner/label_dialogs.h"
#include "platform/core/files.h"
#include "platform/core/process.h"
#include "suite/day_log.h"
#include "suite/program_guard.h"
#include "suite/program_start.h"

namespace {

int run(int argc, char** argv) {
  if (!suite::registryStoreOpens("Fennic", fennic::kFennicLog)) return suite::kRegistryUnusableExit;
  const std::vector<std::string> args(argv + 1, argv + argc);
  const suite::AppInfo& app = *suite::findApp("Fennic");
  const auto programPath = plat::programPath();
  // Registered ("INIT") or handed over to a newer version: nothing more to do.
  if (frame::startUp(app, args, programPath) != frame::StartDecision::Run) return 0;

  suite::GuardedApplication<QApplication> application(argc, argv, "Fennic", fennic::kFennicLog);
  application.showError = frame::showErrorBox;
  application.setApplicationName(app.title);
  application.setQuitOnLastWindowClosed(false);
  icons::setProgramIdentity(app);
  suite::InitLog();
  suite::SetLogFileName(fennic::kFennicLog);
  suite::WriteLogLine(std::string("Application started version ") + app.version,
                      fennic::kFennicLog);
  frame::UseProgramLanguage(programPath);

  fennic::FennicApp owner(app);
  std::string error;
  if (!owner.start(&error)) {
    std::fprintf(stderr, "Fennic: no mailbox caption could be claimed: %s\n", error.c_str());
    return 1;
  }
  fennic::LabelDialogs dialogs(owner, programPath.parent_path());
  fennic::TfrmMain form(owner, dialogs, wizard::loadWizardCaptions(owner.texts(), false));
  if (plat::startedShow() != plat::Show::Hidden) form.show();
  QObject::connect(&owner, &fennic::FennicApp::closed, &application, &QCoreApplication::quit,
                   Qt::QueuedConnection);
  // Closes as "Exit" answered OK does: a running print loads no further disc
  // and the program ends once the last disc has left the robot.
  application.closeOnStopSignal([&owner](const QString&) { owner.endAfterRun(); });
  return application.exec();
}

}  // namespace

int main(int argc, char** argv) {
  return suite::guardedMain("Fennic", fennic::kFennicLog, [&] { return run(argc, argv); });
}
