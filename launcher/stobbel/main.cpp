// Stobbel, the autoplay guard: windowless, one instance at a time (the
// mailbox caption "Velmora Systems: Autoplay Stopper"). While it runs it
// holds the desktop session's automount inhibitor, so a disc the robot loads
// into a writer is not mounted and opened by the desktop. It ends 10 seconds
// after its start, or 3 seconds after the last medium that arrived in an
// optical drive. A second start hands over to the running guard, which then
// stays 10 seconds from that start, and ends.
#include <QCoreApplication>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "devices/drives/media_events.h"
#include "launcher/stobbel/autoplay_guard.h"
#include "launcher/stobbel/session_inhibitor.h"
#include "platform/core/files.h"
#include "platform/core/process.h"
#include "platform/mailbox/handover.h"
#include "platform/mailbox/notify_message.h"
#include "platform/mailbox/receiver.h"
#include "suite/day_log.h"
#include "suite/program_guard.h"
#include "suite/programs.h"

namespace {

constexpr const char* kLogFile = "Stobbel.log";
// A start that finds the guard closing waits this long for its caption.
constexpr std::chrono::seconds kClosingWait{5};

void writeLog(const std::string& line) { suite::WriteLogLine(line, kLogFile); }

int run(int argc, char** argv) {
  namespace mb = plat::mailbox;
  const std::vector<std::string> args(argv + 1, argv + argc);
  mb::ClaimOrHandOver start =
      mb::claimOrHandOver(suite::kAutoplayGuardCaption, plat::COPYDATA_ARGUMENTS,
                          plat::joinCommandLine(args), mb::defaultSendTimeout(), kClosingWait);
  if (start.outcome == mb::ClaimOrHandOver::Outcome::HandedOver) return 0;
  if (!start.claim) {
    std::fprintf(stderr, "Stobbel: no guard runs and none can: %s\n", start.error.c_str());
    return 1;
  }

  suite::GuardedApplication<QCoreApplication> application(argc, argv, "Stobbel", kLogFile);
  // Asked to end (a logout, a service manager, kill): it ends as when its
  // time is up, and nobody is started anew.
  bool stopRequested = false;
  application.closeOnStopSignal([&](const QString&) {
    stopRequested = true;
    application.quit();
  });
  suite::InitLog();
  suite::SetLogFileName(kLogFile);
  std::optional<mb::Receiver> receiver;
  receiver.emplace(std::move(*start.claim));
  stobbel::AutoplayGuard guard(writeLog);
  stobbel::SessionInhibitor inhibitor;
  if (std::string why;
      !inhibitor.hold("Stobbel", "A disc robot is loading discs into its writers", &why)) {
    writeLog(why);
  }
  drives::MediaEvents media;
  QObject::connect(&media, &drives::MediaEvents::volumeArrived, &guard,
                   &stobbel::AutoplayGuard::mediumArrived);
  QObject::connect(&*receiver, &mb::Receiver::received, &guard,
                   &stobbel::AutoplayGuard::handedOver);
  QObject::connect(&guard, &stobbel::AutoplayGuard::finished, &application,
                   &QCoreApplication::quit);
  guard.start();
  const int code = application.exec();
  // A start from now on waits for the caption and guards itself; one handed
  // over just before is served by a guard started anew.
  receiver->stopTaking();
  const bool startedLate = !stopRequested && receiver->pending() > 0;
  inhibitor.release();
  receiver.reset();  // the caption is free
  if (startedLate) {
    writeLog("Started again as it ended: a new guard takes over");
    plat::startProgram(plat::programPath(), {}, plat::Show::Hidden);
  }
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  return suite::guardedMain("Stobbel", kLogFile, [&] { return run(argc, argv); });
}
