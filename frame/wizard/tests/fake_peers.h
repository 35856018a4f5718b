// A front end's peers, faked inside the test process: a robot in the robot
// tree as the robots manager publishes it, and program starts that are
// recorded instead of run. A "Check" or "Reserve" start of the robots
// manager is answered at once through the wizard's own mailbox queue, as the
// robots manager would answer; a start of the queue manager does what the
// test says. Used by the front ends' tests and screenshot helpers.
#pragma once

#include <QApplication>
#include <functional>
#include <string>
#include <vector>

#include "frame/wizard/wizard_owner.h"
#include "platform/core/process.h"

namespace frontendtest {

inline const std::string kRobotId = "20240101000001";
inline const std::string kFakeHarnel = "/fake/Harnel";
inline const std::string kFakeKestrin = "/fake/Kestrin";

// The process's widget application (made on first use, kept for the process).
QApplication& widgetApp();

// One online robot ("Sim Robot", writers "E:" and "F:", one printer) in the
// robot tree, with the fake robots manager and queue manager registered.
void publishRobot(const std::string& style = "Writer-Printer");

// Runs the event loop for about `ms` milliseconds (the screenshot helpers).
void pump(int ms);
// Runs the event loop until it has nothing left to do (see
// testenv::pumpUntilIdle); false when it is still busy after 20 s.
bool settle();
// Runs the event loop until `done` holds, at most `ms` milliseconds.
bool pumpUntil(const std::function<bool()>& done, int ms = 10000);

class FakePeers {
 public:
  explicit FakePeers(wizard::WizardOwner& owner) : owner_(owner) {}

  plat::ProgramStarter starter();

  bool harnelStarts = true;
  bool harnelAnswers = true;
  std::string checkAnswer = "Free";
  // The answer to "Reserve": "OK", or "Error" with a detail ("Occupied");
  // empty: no answer.
  std::string reserveResult = "OK";
  std::string reserveInfo;
  // What a start of the queue manager does (nothing by default).
  std::function<void(const plat::ProgramStart&, std::function<void(int)>)> onKestrin;
  // What a start of any other program (a tool) does; not set: it fails.
  plat::ProgramStarter onTool;

  std::vector<plat::ProgramStart> starts;
  // The starts of `program` whose "--action" (or "--SOURCE") is `value`.
  int count(const std::string& program, const std::string& option, const std::string& value) const;
  // A record arriving in the wizard's mailbox.
  void post(const plat::NotifyMessage& record);

 private:
  wizard::WizardOwner& owner_;
};

// The value following `option` in a start's arguments, or "".
std::string argument(const plat::ProgramStart& start, const std::string& option);

}  // namespace frontendtest
