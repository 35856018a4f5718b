// For tests that disturb a tool in the middle of its work: a world whose
// writes take seconds, and a run of a tool that does something once its
// first "Progress" went out and returns its final record.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "tools/common/tests/tool_harness.h"

namespace toolharness {

// A fresh default world whose writes and blanks take a few seconds (the
// time scale of the tests included), with a blank disc of `type` just larger
// than `bytes` in writer E.
inline sim::World slowBurnWorld(int type, std::uint64_t bytes) {
  auto robots = sim::defaultRobots();
  robots[0].durations.burnMs = 600000;
  robots[0].durations.blankMs = 800000;
  std::string error;
  EXPECT_TRUE(sim::World::create(sim::worldFolder(), robots, true, &error)) << error;
  auto world = *sim::World::open();
  auto disc = sim::Medium::blankDisc(type);
  disc.capacity = static_cast<std::uint32_t>(bytes / sim::kSectorBytes * 5 / 4 + 1000);
  testenv::putInWriter(world, disc, 'E');
  return world;
}

// Runs `program`; once its first "Progress" arrives, calls `midway`; returns
// the run's final record ("OK" or "Error"), or nothing when none came.
inline std::optional<plat::NotifyMessage> finalRecordAfter(const std::string& program,
                                                           const std::vector<std::string>& args,
                                                           const std::function<void()>& midway) {
  testenv::Listener caller("TestCaller:1");
  testenv::RunningProgram tool(program, args);
  const auto is = [](const char* word) {
    return [word](const plat::NotifyMessage& m) { return plat::resultText(m) == word; };
  };
  if (!caller.nextRecord(is("Progress"), std::chrono::seconds(60))) return std::nullopt;
  midway();
  auto last = caller.nextRecord(
      [](const plat::NotifyMessage& m) {
        return plat::resultText(m) == "OK" || plat::resultText(m) == "Error";
      },
      std::chrono::seconds(60));
  EXPECT_EQ(tool.wait(std::chrono::seconds(60)), 0);
  return last;
}

}  // namespace toolharness
