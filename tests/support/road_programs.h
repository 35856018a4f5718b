// The suite's programs a front end's road test runs beside the front end:
// the robots manager and the queue manager, started as a new user's would
// be (the tools found through their registered paths), stopped when the
// test ends; and the day logs shown when a test failed.
#pragma once

#include "tests/support/running_program.h"

namespace testenv {

class RoadPrograms {
 public:
  RoadPrograms() = default;
  RoadPrograms(const RoadPrograms&) = delete;
  RoadPrograms& operator=(const RoadPrograms&) = delete;
  ~RoadPrograms() { stop(); }

  // Starts both and waits, bounded, until the robot is ready and the queue
  // manager answers (fails the test otherwise).
  void start();
  void stop();

  // Every day log under the test's folders, on the error output.
  static void showLogs();

 private:
  RunningProgram harnel_, kestrin_;
};

}  // namespace testenv
