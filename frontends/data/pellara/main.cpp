// Pellara, the data-disc program: the single-instance start (a second start
// hands its arguments to the running program and ends), registration, then
// the wizard's owner and its window.
#include <QApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "frame/app_registration.h"
#include "frame/language.h"
#include "frame/single_instance.h"
#include "frontends/data/pellara/main_form.h"
#include "frontends/data/wizard/data_disc_wizard.h"
#include "platform/core/files.h"
#include "suite/day_log.h"

namespace {

constexpr const char* kDayLogFile = "BurnDisc.log";

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const suite::AppInfo& app = *suite::findApp("Pellara");
  const auto programPath = plat::programPath();

  frame::RegisterVersionKey(app, programPath);
  frame::SingleStart start = frame::claimOrHandOverStart(app.caption, args);
  if (!start.claim) {
    if (start.exitCode != 0)
      std::fprintf(stderr, "Pellara: the running program did not take the arguments: %s\n",
                   start.error.c_str());
    return start.exitCode;
  }
  // Registered ("INIT") or handed over to a newer version: nothing more to do.
  if (frame::startUp(app, args, programPath) != frame::StartDecision::Run) return 0;

  QApplication application(argc, argv);
  application.setApplicationName(app.title);
  application.setQuitOnLastWindowClosed(false);
  suite::InitLog();
  suite::SetLogFileName(kDayLogFile);
  frame::UseProgramLanguage(programPath);

  pellara::DataDiscWizard owner(app);
  owner.start(std::move(*start.claim));
  pellara::TfrmMain form(owner, wizard::loadWizardCaptions(owner.texts(), false));
  QObject::connect(&owner, &pellara::DataDiscWizard::closed, &application, &QCoreApplication::quit);
  form.show();
  return application.exec();
}
