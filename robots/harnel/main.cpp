// Harnel, the robots manager. Exactly one instance runs: the mailbox claim
// of "ZR Robot Manager:" is the first thing a start does, so of two starts
// close together exactly one owns it. A start that finds the caption taken
// hands its command text over and ends without creating any window or
// application object.
#include <QApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/files.h"
#include "platform/core/process.h"
#include "platform/core/text.h"
#include "platform/mailbox/mailbox.h"
#include "robots/engine/command_line.h"
#include "robots/engine/robot_manager.h"
#include "robots/engine/robot_tree.h"
#include "robots/harnel/frm_main.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const std::string argumentText(plat::cutUtf8(plat::joinCommandLine(args), 2047));

  plat::mailbox::ClaimError error;
  auto claim = plat::mailbox::claim(robots::kManagerCaption, &error);
  if (!claim) {
    if (error.reason != plat::mailbox::ClaimError::Taken) {
      std::fprintf(stderr, "Harnel: cannot claim its mailbox: %s\n", error.message.c_str());
      return 1;
    }
    // The running instance gets the text with its terminating zero.
    std::string record = argumentText;
    record.push_back('\0');
    const auto sent = plat::mailbox::send(robots::kManagerCaption, 0, record);
    if (sent != plat::mailbox::SendResult::Delivered) {
      std::fprintf(stderr, "Harnel: hand-over failed: %s\n", plat::mailbox::toString(sent));
    }
    return 0;
  }

  robots::RegisterRobotManager(plat::programPath());
  if (const auto newer = robots::FindNewerVersion(); newer && *newer != plat::programPath()) {
    claim.reset();  // the newer program claims the caption itself
    plat::startProgram(*newer, args, plat::Show::Normal);
    return 0;
  }
  if (robots::hasWholeArgument(argumentText, "shutdown") ||
      robots::hasWholeArgument(argumentText, "INSTALL")) {
    return 0;
  }

  QApplication app(argc, argv);
  app.setApplicationName("ZR Robot Manager:");
  app.setQuitOnLastWindowClosed(false);
  bool showWindow = false;
  for (const auto& arg : args) showWindow |= arg == "UI";
  TfrmMain form(std::move(*claim), showWindow && plat::startedShow() == plat::Show::Normal);
  form.start(argumentText);
  return app.exec();
}
