// HarnelWindow: the running robots manager, started by Harnel once it found
// no instance running. It claims "ZR Robot Manager:" first (a start that lost
// the race hands its command over and ends), then runs the window and the
// engine.
#include <QApplication>
#include <string>
#include <vector>

#include "platform/core/process.h"
#include "robots/harnel/frm_main.h"
#include "robots/harnel/handover.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const std::string argumentText = robots::argumentTextOf(args);
  auto claim = robots::claimOrHandOver(argumentText);
  if (!claim) return claim.error();

  QApplication app(argc, argv);
  app.setApplicationName("ZR Robot Manager:");
  app.setQuitOnLastWindowClosed(false);
  bool showWindow = false;
  for (const auto& arg : args) showWindow |= arg == "UI";
  TfrmMain form(claim.take(), showWindow && plat::startedShow() == plat::Show::Normal);
  form.start(argumentText);
  return app.exec();
}
