// Harnel's owner (HarnelApp) in the test's own process, holding "ZR Robot
// Manager:" as HarnelWindow holds it, on the simulated world of HarnelTest.
// Callers hand their commands straight to its mailbox (Caller::handIn); the
// waiting calls of the callers run the event loop that drives it.
#pragma once

#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "robots/harnel/harnel_app.h"
#include "robots/tests/harnel_fixture.h"

namespace harneltest {

class InProcessHarnel : public HarnelTest {
 protected:
  void TearDown() override {
    app_.reset();
    HarnelTest::TearDown();
  }

  // Claims the caption and makes the owner with the program's arguments.
  void makeApp(std::vector<std::string> args = {}) {
    auto claim = plat::mailbox::claim(suite::kRobotManagerCaption);
    ASSERT_TRUE(claim);
    app_ = std::make_unique<robots::HarnelApp>(std::move(*claim), std::move(args));
    QObject::connect(app_.get(), &robots::HarnelApp::finished, [this] { finished_ = true; });
  }
  // The same, and starts it: its arguments are its first command.
  void startApp(std::vector<std::string> args = {}) {
    makeApp(std::move(args));
    if (app_) app_->start();
  }
  // The same, and waits until the robots are set up.
  void startAppAndWait(std::vector<std::string> args = {}) {
    startApp(std::move(args));
    ASSERT_TRUE(pumpUntil([] { return robotReport() == "Ready"; }));
  }

  // Hands in "shutdown" and runs the event loop, as the program's own loop,
  // until the owner has finished (at most 30 s); then the program ends and
  // lets go of its caption. True when the owner finished.
  bool shutDown() {
    const bool handedIn = plat::mailbox::send(suite::kRobotManagerCaption, 0,
                                              std::string("--action shutdown") + '\0') ==
                          plat::mailbox::SendResult::Delivered;
    QEventLoop program;
    QObject::connect(app_.get(), &robots::HarnelApp::finished, &program, &QEventLoop::quit);
    QTimer::singleShot(std::chrono::seconds(30), &program, &QEventLoop::quit);
    if (handedIn) program.exec();
    app_.reset();
    return handedIn && finished_;
  }

  std::unique_ptr<robots::HarnelApp> app_;
  bool finished_ = false;
};

}  // namespace harneltest
