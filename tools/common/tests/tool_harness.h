// Test harness for the worker tools: a tool runs as a process while a test
// mailbox collects what it sends, on a simulated world.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/listener.h"
#include "tests/support/running_program.h"
#include "tests/support/sim_world.h"
#include "tests/support/test_env.h"

namespace toolharness {

using Received = testenv::Listener::Message;

// Runs `program` with `args` to its end while a mailbox named `caption`
// collects what it sends: every message the tool sent before it ended, in
// arrival order. A tool's send returns only once the mailbox has queued the
// message, so when the tool has ended all of them are here to be taken.
// `console` (when given) gets what the tool printed.
inline std::vector<Received> runTool(const std::string& program,
                                     const std::vector<std::string>& args,
                                     const std::string& caption = "TestCaller:1",
                                     std::string* console = nullptr) {
  testenv::Listener caller(caption);
  EXPECT_TRUE(caller.claimed()) << caption;
  const std::filesystem::path output = testenv::root() / (program + ".out");
  std::vector<Received> got;
  {
    testenv::RunningProgram tool(program, args, output);
    EXPECT_TRUE(tool.started()) << tool.error();
    const bool ended = testenv::waitFor(
        [&] {
          if (auto message = caller.next(std::chrono::milliseconds(5)))
            got.push_back(std::move(*message));
          return tool.exitCode().has_value();
        },
        std::chrono::seconds(120));
    EXPECT_TRUE(ended) << program;
    EXPECT_EQ(tool.exitCode(), 0) << program;
  }
  for (auto& message : caller.takeAll()) got.push_back(std::move(message));
  if (console) {
    std::ifstream in(output, std::ios::binary);
    console->assign(std::istreambuf_iterator<char>(in), {});
  }
  return got;
}

// A fresh default world (writers E: and F:) with `medium` in writer E (no
// disc when `medium` is null).
inline sim::World worldWith(const sim::Medium* medium) {
  sim::World world = testenv::freshWorld();
  if (medium) testenv::putInWriter(world, *medium, 'E');
  return world;
}

}  // namespace toolharness
