// The top of every program: an error that escapes a handler or main is
// reported and never aborts the program; SIGTERM and SIGINT close it, and
// the end after such a close is bounded.
#include "suite/program_guard.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "platform/core/files.h"
#include "platform/core/text.h"
#include "suite/suite_folders.h"
#include "tests/support/test_env.h"

using namespace std::chrono_literals;

namespace {

int argc = 1;
char arg0[] = "guard_test";
char* argv[] = {arg0, nullptr};

// The test's day log file (written whatever "Debug" says).
std::string dayLog() {
  return plat::readFile(suite::suiteFolders().log / plat::format("%02d", plat::localNow().tm_mday) /
                        "Guard.log")
      .value_or("");
}

using App = suite::GuardedApplication<QCoreApplication>;

// A worker that never ends (a thread still reading when its owner joins
// it), as the end after a close runs into it: bounded here to a minute, so
// a program that waits for it fails the test instead of holding it.
[[noreturn]] void hangAsAStuckWorker() {
  std::this_thread::sleep_for(60s);
  std::_Exit(0);
}

}  // namespace

// Handlers that throw, a standard exception and any other kind: each is
// reported and shown, and the events after it still run.
TEST(ProgramGuard, AnErrorThatReachesTheEventLoopIsReportedAndTheProgramGoesOn) {
  App app(argc, argv, "GuardTest", "Guard.log");
  QStringList shown;
  app.showError = [&](const QString& text) { shown << text; };
  bool after = false;
  QTimer::singleShot(0, &app, [] { throw std::runtime_error("the disc table is corrupt"); });
  QTimer::singleShot(0, &app, [] { throw 42; });
  QTimer::singleShot(0, &app, [&] {
    after = true;
    QCoreApplication::quit();
  });
  EXPECT_EQ(app.exec(), 0);
  EXPECT_TRUE(after);
  EXPECT_EQ(shown, (QStringList{"Unhandled error: the disc table is corrupt",
                                "Unhandled error: an exception of an unknown kind"}));
  EXPECT_NE(dayLog().find(" Unhandled error: the disc table is corrupt\r\n"), std::string::npos)
      << dayLog();
}

// An error that escapes main ends the program with its own status and a
// log line.
TEST(ProgramGuard, AnErrorThatEscapesMainEndsWithItsStatus) {
  EXPECT_EQ(suite::guardedMain("GuardTest", "Guard.log",
                               []() -> int { throw std::logic_error("no mailbox"); }),
            suite::kUnhandledErrorExit);
  EXPECT_NE(dayLog().find(" Unhandled error: no mailbox\r\n"), std::string::npos) << dayLog();
  EXPECT_EQ(suite::guardedMain("GuardTest", "Guard.log", [] { return 3; }), 3);
}

// SIGTERM runs the program's close in its event loop; the program ends when
// its close ends the loop.
TEST(ProgramGuard, SigtermClosesTheProgramThroughItsClose) {
  App app(argc, argv, "GuardTest", "Guard.log");
  QStringList closes;
  app.closeOnStopSignal([&](const QString& name) {
    closes << name;
    QCoreApplication::quit();
  });
  QTimer::singleShot(0, &app, [] { ::raise(SIGTERM); });
  EXPECT_EQ(app.exec(), 0);
  EXPECT_EQ(closes, QStringList{"SIGTERM"});
}

// After the close a stop signal asked for, the rest of the end takes
// kEndGrace at most: the program ends with kEndCutShortExit, and its day
// log says why.
TEST(ProgramGuardDeathTest, TheEndAfterAStopSignalIsCutShortWhenAWorkerHangs) {
  GTEST_FLAG_SET(death_test_style, "fast");  // the child writes into this test's folders
  EXPECT_EXIT(
      {
        App app(argc, argv, "GuardTest", "Guard.log");
        app.closeOnStopSignal([](const QString&) { QCoreApplication::quit(); });
        QTimer::singleShot(0, &app, [] { ::raise(SIGTERM); });
        app.exec();
        hangAsAStuckWorker();
      },
      testing::ExitedWithCode(suite::kEndCutShortExit),
      "GuardTest: The program's work did not end within 5 s of its stop");
  EXPECT_NE(dayLog().find(" The program's work did not end within 5 s of its stop: it ends "
                          "without waiting for it\r\n"),
            std::string::npos)
      << dayLog();
}

// Once the event loop has ended (here by the program's own "Exit"), nothing
// reads a stop signal any more: it ends the program at once.
TEST(ProgramGuardDeathTest, AStopSignalAfterTheEventLoopEndedEndsTheProgramAtOnce) {
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(
      {
        App app(argc, argv, "GuardTest", "Guard.log");
        app.closeOnStopSignal([](const QString&) { QCoreApplication::quit(); });
        QTimer::singleShot(0, &app, [] { QCoreApplication::quit(); });
        app.exec();
        ::raise(SIGTERM);
        hangAsAStuckWorker();
      },
      testing::KilledBySignal(SIGTERM), "");
}
