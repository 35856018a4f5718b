// The drive cycle against fake ports and a small program: every robot
// command is recorded instead of sent, the drives say what a test puts in
// them, a tray waits only when a test says so, and the program unloads or
// rejects each disc as the test tells it.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "frontends/drivecycle/drive_cycle.h"
#include "platform/mailbox/notify_message.h"
#include "tests/support/listener.h"
#include "tests/support/test_env.h"

namespace cycletest {

struct Command {
  std::string verb, drive;
  bool operator==(const Command&) const = default;
};

class FakePorts : public drivecycle::CyclePorts {
 public:
  bool robotCommand(const std::string& verb, const std::string& drive,
                    const std::string& source = {}) override {
    if (!robotsManagerRuns) return false;
    commands.push_back({verb, drive});
    sources.push_back(source);
    return true;
  }
  std::string lastCommandLine() const override { return "command"; }
  void memo(const std::string& text) override { memos.push_back(text); }
  void diagnostic(const std::string& text) override { diagnostics.push_back(text); }
  void startDriveWatch() override { watchStarted = true; }
  void awaitDisc(char letter) override { awaited.insert(letter); }
  bool postponeForTray(int command, const std::string& drive) override {
    if (!traysClosed.count(drive)) return false;
    traysClosed.erase(drive);
    postponed.push_back({command == 4 ? "unload" : "reject", drive});
    return true;
  }
  std::optional<bool> discInDrive(char letter) override {
    const auto disc = discs.find(letter);
    if (disc == discs.end()) return std::nullopt;
    return disc->second;
  }

  bool robotsManagerRuns = true;
  std::vector<Command> commands;
  std::vector<std::string> sources;  // by command
  std::vector<Command> postponed;
  std::vector<std::string> memos, diagnostics;
  std::set<char> awaited;
  std::set<std::string> traysClosed;  // drives whose tray must open first
  std::map<char, bool> discs;
  bool watchStarted = false;
};

// Keeps each disc it is given; the test ends it.
class KeepingProgram : public drivecycle::CycleProgram {
 public:
  void discDetected(int w) override { detected.push_back(w); }
  int doneDiscs() const override { return done; }
  void discLeft(int, bool unloaded) override { done += unloaded ? 1 : 0; }
  void stoppedByFailures() override { ++stops; }
  std::vector<int> detected;
  int done = 0;
  int stops = 0;
};

inline plat::NotifyMessage answer(const std::string& action, const std::string& drive,
                                  const std::string& result = "OK", const std::string& info = "") {
  return plat::makeNotify("Autoloader", drive, action, result, info);
}

class CycleTest : public ::testing::Test {
 protected:
  void make(drivecycle::CycleRules rules,
            const QStringList& writers = {"E: SIM WRITER", "F: SIM WRITER"}) {
    testenv::qtApp();
    cycle = std::make_unique<drivecycle::DriveCycle>(rules, ports, program);
    cycle->setWriters(writers);
    QObject::connect(cycle.get(), &drivecycle::DriveCycle::robotAlarm,
                     [this](drivecycle::CycleAlarm a) { alarms.push_back(a); });
    QObject::connect(cycle.get(), &drivecycle::DriveCycle::loaderEmptyQuestion,
                     [this] { ++questions; });
    QObject::connect(cycle.get(), &drivecycle::DriveCycle::ended, [this] { ++ends; });
    QObject::connect(cycle.get(), &drivecycle::DriveCycle::closeNow, [this] { ++closes; });
  }
  void reply(const std::string& action, const std::string& drive, const std::string& result = "OK",
             const std::string& info = "") {
    cycle->HandleAutoloaderReply(answer(action, drive, result, info));
  }
  // Load OK and the disc reported: the writer is the program's.
  void bringDisc(const std::string& drive) {
    reply("load", drive);
    cycle->OnDiscReady(drive[0], true);
  }
  int state(int w) const { return cycle->writers()[std::size_t(w)].state; }
  std::vector<drivecycle::CycleAlarm> alarms;
  int questions = 0, ends = 0, closes = 0;

  FakePorts ports;
  KeepingProgram program;
  std::unique_ptr<drivecycle::DriveCycle> cycle;
};

}  // namespace cycletest
