// Test harness for the worker tools: a tool runs as a process while a test
// mailbox collects what it sends, on a simulated world.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/core/files.h"
#include "platform/core/text.h"
#include "platform/registry/registry.h"
#include "suite/registry_keys.h"
#include "suite/suite_folders.h"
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
// `console` (when given) gets what the tool printed; the tool must end with
// `exitCode`.
inline std::vector<Received> runTool(const std::string& program,
                                     const std::vector<std::string>& args,
                                     const std::string& caption = "TestCaller:1",
                                     std::string* console = nullptr, int exitCode = 0) {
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
    EXPECT_EQ(tool.exitCode(), exitCode) << program;
  }
  for (auto& message : caller.takeAll()) got.push_back(std::move(message));
  if (console) {
    std::ifstream in(output, std::ios::binary);
    console->assign(std::istreambuf_iterator<char>(in), {});
  }
  return got;
}

// The simulated world's code of the disc type `name` ("cd-r").
inline int discType(const char* name) { return *sim::discTypeByName(name); }

// A fresh default world (writers E: and F:) with `medium` in writer E (no
// disc when `medium` is null).
inline sim::World worldWith(const sim::Medium* medium) {
  sim::World world = testenv::freshWorld();
  if (medium) testenv::putInWriter(world, *medium, 'E');
  return world;
}

// Turns the tools' day logs on (the maker key's "Debug").
inline void logDebug() {
  plat::RegistryKey::create(plat::RegRoot::CurrentUser, suite::kMakerKey)->setDword("Debug", 1);
}

// What the tools wrote today to the day log `file` ("Testrel.log").
inline std::string dayLogText(const std::string& file) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  const auto path = suite::suiteFolders().log / plat::format("%02d", local.tm_mday) / file;
  return plat::readFile(path).value_or("");
}

}  // namespace toolharness
