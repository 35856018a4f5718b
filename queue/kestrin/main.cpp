// Kestrin, the queue manager: single-instance start with the hand-over of a
// second start's arguments, then the main window over the queues and the
// job engine.
#include <QApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "frame/app_registration.h"
#include "frame/language.h"
#include "platform/core/files.h"
#include "queue/kestrin/handover.h"
#include "queue/kestrin/main_form.h"
#include "suite/day_log.h"

namespace {

constexpr const char* kDayLogFile = "ZRQueneManager.log";

// Hands the text to a running instance: 0 when it took it, 1 when it refused
// it, -1 when there is none.
int handOver(const std::string& text) {
  std::string why;
  switch (kestrin::ArgumentHandOver(kestrin::kMailboxCaption, text, &why)) {
    case kestrin::HandOver::Delivered:
      return 0;
    case kestrin::HandOver::Failed:
      std::fprintf(stderr, "Kestrin: the running queue manager did not take the command: %s\n",
                   why.c_str());
      return 1;
    case kestrin::HandOver::NoInstance:
      break;
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const suite::AppInfo& app = *suite::findApp("Kestrin");
  const auto programPath = plat::programPath();

  frame::RegisterVersionKey(app, programPath);
  const std::string text = kestrin::argumentsText(args);
  if (const int handed = handOver(text); handed >= 0) return handed;

  // Registered ("INIT") or handed over to a newer version: nothing more to do.
  if (frame::startUp(app, args, programPath) != frame::StartDecision::Run) return 0;

  QApplication application(argc, argv);
  application.setApplicationName(app.title);
  application.setQuitOnLastWindowClosed(false);
  suite::InitLog();
  suite::SetLogFileName(kDayLogFile);
  suite::WriteLogLine(std::string("Application started Version ") + app.version, kDayLogFile);
  frame::UseProgramLanguage(programPath);

  kestrin::TfrmMain form(app, args);
  std::string error;
  if (!form.FormCreate(&error)) {
    // Another instance claimed the caption in the meantime: it gets the text.
    if (const int handed = handOver(text); handed >= 0) return handed;
    std::fprintf(stderr, "Kestrin: %s\n", error.c_str());
    return 1;
  }
  return application.exec();
}
