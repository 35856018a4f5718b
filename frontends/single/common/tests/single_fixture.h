// A robot-drive program's owner on fake peers, at its settings step: the
// robot reserved, every tool start recorded (and started, or failing, as
// the test says), and the robots manager's and the tools' answers posted
// to its mailbox as the test needs them.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "frame/wizard/tests/fake_peers.h"
#include "frontends/drivecycle/drive_cycle.h"
#include "suite/programs.h"
#include "tests/support/test_env.h"

namespace singletest {

using namespace frontendtest;

template <typename App>
class SingleTest : public ::testing::Test {
 protected:
  explicit SingleTest(const char* program) : owner(*suite::findApp(program)), peers(owner) {}

  void SetUp() override {
    widgetApp();
    publishRobot();
    peers.onTool = [this](const plat::ProgramStart& start, std::function<void(int)> onExit) {
      plat::StartResult result;
      result.started = toolStarts;
      if (!toolStarts) result.error = "no such program";
      toolRuns.push_back(start);
      exits.push_back(std::move(onExit));
      return result;
    };
    owner.starter = peers.starter();
    ASSERT_TRUE(owner.start());
    ASSERT_TRUE(pumpUntil([&] { return owner.buttons().next.enabled; }));
    owner.nextClicked();
    ASSERT_TRUE(pumpUntil([&] { return owner.step() == 1; }));
  }

  void post(const std::string& sender, const std::string& drive, const std::string& action,
            const std::string& result, const std::string& info = "") {
    peers.post(plat::makeNotify(sender, drive, action, result, info));
  }
  // The robots manager's answer to the last command for `drive`, handled.
  void robot(const std::string& action, const std::string& drive, const std::string& result = "OK",
             const std::string& info = "") {
    post("Autoloader", drive, action, result, info);
    using Command = drivecycle::Writer::Command;
    const Command verb = action == "load"     ? Command::Load
                         : action == "unload" ? Command::Unload
                                              : Command::Reject;
    // Answered once the writer no longer waits for it (it may wait for its
    // next command already).
    ASSERT_TRUE(pumpUntil([&] {
      const drivecycle::Writer& w = owner.cycle().writers()[std::size_t(writer(drive))];
      return !w.awaitingAnswer || w.lastCommand != verb;
    })) << action << " " << drive << "\n"
        << memo().toStdString();
  }
  int writer(const std::string& drive) { return owner.cycle().writerOfDevice(drive); }
  // Load OK and the drive reports the disc.
  void discIn(const std::string& drive) {
    robot("load", drive);
    owner.cycle().OnDiscReady(drive[0], true);
  }
  int commands(const std::string& verb) { return peers.count(kFakeHarnel, "--action", verb); }
  int starts(const std::string& program) const {
    int n = 0;
    for (const auto& start : toolRuns) n += start.program.filename() == program;
    return n;
  }
  QString memo() { return owner.memoLines().join(u'\n'); }
  const drivecycle::ReportRow& row(int i) { return owner.cycle().rows()[std::size_t(i)]; }

  App owner;
  FakePeers peers;
  bool toolStarts = true;
  std::vector<plat::ProgramStart> toolRuns;
  std::vector<std::function<void(int)>> exits;

};

}  // namespace singletest
