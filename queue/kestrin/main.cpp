// Kestrin, the queue manager: single-instance start with the hand-over of a
// second start's arguments, then the queue manager (QueueManager) and its
// main window.
#include <QApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "frame/app_registration.h"
#include "frame/day_log.h"
#include "frame/language.h"
#include "platform/core/files.h"
#include "queue/kestrin/main_form.h"
#include "queue/manager/handover.h"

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
  const frame::AppInfo& app = *frame::findApp("Kestrin");
  const auto programPath = plat::programPath();

  frame::RegisterVersionKey(app, programPath);
  const std::string text = kestrin::argumentsText(args);
  if (const int handed = handOver(text); handed >= 0) return handed;

  // Registered ("INIT") or handed over to a newer version: nothing more to do.
  if (frame::startUp(app, args, programPath) != frame::StartDecision::Run) return 0;

  QApplication application(argc, argv);
  application.setApplicationName(app.title);
  application.setQuitOnLastWindowClosed(false);
  frame::InitLog();
  frame::SetLogFileName(kDayLogFile);
  frame::WriteLogLine(std::string("Application started Version ") + app.version, kDayLogFile);
  frame::UseProgramLanguage(programPath);

  kestrin::QueueManager manager(app, args);
  std::string error;
  if (!manager.start(&error)) {
    // Another instance claimed the caption in the meantime: it gets the text.
    if (const int handed = handOver(text); handed >= 0) return handed;
    std::fprintf(stderr, "Kestrin: %s\n", error.c_str());
    return 1;
  }
  kestrin::TfrmMain form(manager, app);
  QObject::connect(&manager, &kestrin::QueueManager::closed, &application, &QCoreApplication::quit);
  return application.exec();
}
