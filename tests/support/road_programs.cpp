// The road tests' programs; see road_programs.h.
#include "tests/support/road_programs.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>

#include "platform/mailbox/mailbox.h"
#include "suite/programs.h"
#include "tests/support/robot_tree.h"
#include "tests/support/test_env.h"

namespace testenv {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Starts the robots manager, waits until its registry report reads "Ready", and only then starts
// the queue manager and waits for its mailbox. The tool paths are registered first, so that the
// programs can find their tools.
void RoadPrograms::start() {
  registerToolPaths();
  harnel_ = RunningProgram("Harnel");
  ASSERT_TRUE(harnel_.started()) << harnel_.error();
  ASSERT_TRUE(waitFor([] { return robotReport() == "Ready"; }, 30s));
  kestrin_ = RunningProgram("Kestrin");
  ASSERT_TRUE(kestrin_.started()) << kestrin_.error();
  ASSERT_TRUE(waitFor([] { return plat::mailbox::exists(suite::kQueueManagerCaption, 1s); }, 30s));
}

// Ends them in reverse order. The robots manager is asked by a mailbox message with a closing zero
// byte, not by a signal.
void RoadPrograms::stop() {
  kestrin_.stop();
  harnel_.stop([] {
    plat::mailbox::send(suite::kRobotManagerCaption, 0, std::string("--action shutdown") + '\0');
  });
}

void RoadPrograms::showLogs() {
  for (const auto& path : entriesUnder(root()))
    if (path.extension() == ".log")
      std::cerr << "---- " << path << "\n" << std::ifstream(path).rdbuf();
}

}  // namespace testenv
