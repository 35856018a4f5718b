// The start of every front-end program: a single-instance program claims its
// fixed caption or hands its arguments to the running one and ends; every
// program registers itself (and only registers for "INIT"), or hands over to
// a newer installed version; then the day log, the language texts, the
// owner on its caption (given the start's arguments) and the window, until
// the owner closes.
#pragma once

#include <QApplication>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "frame/app_registration.h"
#include "frame/icons/suite_icons.h"
#include "frame/forms/error_box.h"
#include "frame/forms/window_place.h"
#include "frame/language.h"
#include "frame/single_instance.h"
#include "platform/core/files.h"
#include "suite/day_log.h"
#include "suite/program_guard.h"

namespace wizard {

// The start itself (see runFrontEnd below).
template <typename Owner, typename Form>
int runFrontEndGuarded(int argc, char** argv, const char* program, const char* dayLogFile,
                       bool unescapeSelect) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const suite::AppInfo& app = *suite::findApp(program);
  const auto programPath = plat::programPath();
  frame::RegisterVersionKey(app, programPath);
  std::optional<plat::mailbox::Claim> claim;
  if (!app.numberedCaption) {
    frame::SingleStart start = frame::claimOrHandOverStart(app.caption, args);
    if (!start.claim) {
      if (start.exitCode != 0)
        std::fprintf(stderr, "%s: the running program did not take the arguments: %s\n", program,
                     start.error.c_str());
      return start.exitCode;
    }
    claim = std::move(start.claim);
  }
  if (frame::startUp(app, args, programPath) != frame::StartDecision::Run) return 0;

  suite::GuardedApplication<QApplication> application(argc, argv, program, dayLogFile);
  application.showError = frame::showErrorBox;
  frame::keepWindowsOnScreen();
  application.setApplicationName(app.title);
  application.setQuitOnLastWindowClosed(false);
  icons::setProgramIdentity(app);
  suite::InitLog();
  suite::SetLogFileName(dayLogFile);
  frame::UseProgramLanguage(programPath);
  Owner owner(app);
  if (claim) {
    owner.start(std::move(*claim));
  } else if (std::string error; !owner.start(&error)) {
    std::fprintf(stderr, "%s: no mailbox caption: %s\n", program, error.c_str());
    return 1;
  }
  owner.programArguments(args);
  Form form(owner, loadWizardCaptions(owner.texts(), unescapeSelect));
  QObject::connect(&owner, &Owner::closed, &application, &QCoreApplication::quit);
  application.closeOnStopSignal([&owner](const QString&) { owner.closeWhenAllowed(); });
  form.show();
  return application.exec();
}

// `Owner` is built from the program's AppInfo; `Form` from the owner and the
// shared captions (`unescapeSelect`: see loadWizardCaptions). SIGTERM and
// SIGINT close the program as its window's close does, once it allows; an
// error that escapes is caught (see suite/program_guard.h).
template <typename Owner, typename Form>
int runFrontEnd(int argc, char** argv, const char* program, const char* dayLogFile,
                bool unescapeSelect) {
  return suite::guardedMain(program, dayLogFile, [&] {
    return runFrontEndGuarded<Owner, Form>(argc, argv, program, dayLogFile, unescapeSelect);
  });
}

}  // namespace wizard
