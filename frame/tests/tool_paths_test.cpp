// Where a GUI program finds the sibling programs it starts.
#include "frame/tool_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/registry/registry.h"
#include "suite/registry_keys.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;
using frame::ToolPaths;

namespace {

void setKey(const char* key, const std::string& value) {
  plat::RegistryKey::create(plat::RegRoot::CurrentUser, suite::makerSubkey(key))
      ->setString({}, value);
}
void makeKey(const char* key) {
  plat::RegistryKey::create(plat::RegRoot::CurrentUser, suite::makerSubkey(key));
}

fs::path program(const fs::path& folder, const std::string& name) {
  fs::create_directories(folder);
  const fs::path path = folder / name;
  std::ofstream(path) << "#!/bin/sh\nexit 0\n";
  fs::permissions(path, fs::perms::owner_all);
  return path;
}

}  // namespace

// A worker tool's key is its path; without a key, or with a key that holds
// no path yet, the program of that name beside this one. The robots manager
// and the queue manager keep the rule of their keys: an empty value stays
// empty.
TEST(ToolPaths, AWorkerToolWithoutItsKeyIsTheProgramBesideThisOne) {
  const fs::path folder = testenv::root() / "bin";
  setKey(suite::toolkeys::kCorvath, "/opt/tools/Corvath");
  makeKey(suite::toolkeys::kEraser);
  makeKey(suite::toolkeys::kTestrel);
  makeKey(suite::toolkeys::kHarnel);
  const ToolPaths p = frame::readToolPaths(folder);
  const struct {
    fs::path ToolPaths::*member;
    fs::path expected;
  } cases[] = {
      {&ToolPaths::corvath, "/opt/tools/Corvath"},  // from its key
      {&ToolPaths::eraser, folder / "Eraser"},      // key without a value
      {&ToolPaths::testrel, folder / "Testrel"},
      {&ToolPaths::sundral, folder / "Sundral"},  // no key at all
      {&ToolPaths::lumerra, folder / "Lumerra"},
      {&ToolPaths::grevik, folder / "Grevik"},
      {&ToolPaths::trimbel, folder / "Trimbel"},
      {&ToolPaths::kestrin, folder / "Kestrin"},
      {&ToolPaths::harnel, fs::path()},  // its key without a value
  };
  for (const auto& c : cases) EXPECT_EQ(p.*c.member, c.expected) << c.expected;
}

// A path kept from the start that names no program is read again when it is
// needed: a tool that registered itself meanwhile is found.
TEST(ToolPaths, APathWithoutItsProgramIsReadAgain) {
  const fs::path folder = testenv::root() / "bin";
  ToolPaths p = frame::readToolPaths(folder);
  EXPECT_FALSE(frame::isProgramFile(p.current(&ToolPaths::corvath, folder)));
  const fs::path installed = program(testenv::root() / "installed", "Corvath");
  setKey(suite::toolkeys::kCorvath, installed.string());
  EXPECT_EQ(p.current(&ToolPaths::corvath, folder), installed);
  EXPECT_TRUE(frame::isProgramFile(p.corvath));
  // A program found is kept, whatever the key says later.
  setKey(suite::toolkeys::kCorvath, "/elsewhere/Corvath");
  EXPECT_EQ(p.current(&ToolPaths::corvath, folder), installed);
  // The program beside this one, once it is there.
  const fs::path beside = program(folder, "Eraser");
  EXPECT_EQ(p.current(&ToolPaths::eraser, folder), beside);
  EXPECT_FALSE(frame::isProgramFile(folder));
}
