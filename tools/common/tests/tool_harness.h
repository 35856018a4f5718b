// Test harness for the worker tools: a tool runs as a process while a test
// mailbox collects what it sends, on a simulated world.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/listener.h"
#include "tests/support/running_program.h"
#include "tests/support/sim_world.h"
#include "tests/support/test_env.h"

namespace toolharness {

using Received = testenv::Listener::Message;

// Runs `program` with `args` to its end while a mailbox named `caption`
// collects what it sends; every message, in arrival order.
inline std::vector<Received> runTool(const std::string& program,
                                     const std::vector<std::string>& args,
                                     const std::string& caption = "TestCaller:1") {
  testenv::Listener caller(caption);
  EXPECT_TRUE(caller.claimed()) << caption;
  testenv::RunningProgram tool(program, args);
  EXPECT_TRUE(tool.started()) << tool.error();
  const bool ended = testenv::waitFor(
      [&] {
        testenv::pumpEvents();
        return tool.exitCode().has_value();
      },
      std::chrono::seconds(120));
  EXPECT_TRUE(ended) << program;
  EXPECT_EQ(tool.exitCode(), 0) << program;
  return caller.takeAll();
}

// A fresh default world (writers E: and F:) with `medium` in writer E (no
// disc when `medium` is null).
inline sim::World worldWith(const sim::Medium* medium) {
  sim::World world = testenv::freshWorld();
  if (medium) testenv::putInWriter(world, *medium, 'E');
  return world;
}

}  // namespace toolharness
