// Unit tests of the robots manager's pure parts: the command text, the answer
// words, the record fields, identity stamps, call names and product names, the
// redirect to a newer installed version.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>

#include "platform/core/files.h"
#include "platform/registry/registry.h"
#include "robots/engine/answer_outbox.h"
#include "robots/engine/answers.h"
#include "robots/engine/command_line.h"
#include "robots/engine/registration.h"
#include "robots/engine/robot_thread.h"
#include "robots/engine/robot_tree.h"
#include "suite/programs.h"
#include "suite/registry_keys.h"
#include "tests/support/event_pump.h"
#include "tests/support/test_env.h"

using namespace robots;

struct ParseCase {
  const char* text;
  const char* caller;
  const char* action;
  const char* target;
  const char* source;
};

TEST(RobotCommandLine, ParsesOptionsAndKeepsValuesWhole) {
  const ParseCase cases[] = {
      {"--caller X --action Check", "X", "Check", "", ""},
      {"-c Box1 -a load -t E:", "Box1", "load", "E:", ""},
      {"--Caller My App --ACTION load --target e:", "My App", "load", "e:", ""},
      // A value passed as one argument keeps its blanks and dashes.
      {"--caller \"Data Disc - Wizard\" --action load", "Data Disc - Wizard", "load", "", ""},
      // " -x" inside a value that names no option is no cut.
      {"--caller A --action load --source C:\\x -y.iso", "A", "load", "", "C:\\x -y.iso"},
      // A switch straight after a switch leaves an empty value.
      {"--caller --target E:", "", "", "E:", ""},
      // Unknown names and stray words are ignored; the last of two wins.
      {"UI --bogus 1 --target E: --target F:", "", "", "F:", ""},
      {"shutdown", "", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto line = RobotCommandLine::parse(c.text);
    EXPECT_EQ(line.caller, c.caller);
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.target, c.target);
    EXPECT_EQ(line.source, c.source);
  }
}

TEST(RobotCommandLine, CutsOverlongValuesToTheirWidths) {
  const std::string longText(600, 'x');
  const auto line = RobotCommandLine::parse("--caller " + longText + " --action " + longText +
                                            " --target " + longText + " --timeout " + longText);
  EXPECT_EQ(line.caller.size(), 259u);
  EXPECT_EQ(line.action.size(), 15u);
  EXPECT_EQ(line.target.size(), 127u);
  EXPECT_EQ(line.timeout.size(), 31u);
}

TEST(RobotCommandLine, ShutdownAndInstallAreWholeArguments) {
  EXPECT_TRUE(hasWholeArgument("--action shutdown", "shutdown"));
  EXPECT_TRUE(hasWholeArgument("INSTALL", "INSTALL"));
  EXPECT_FALSE(hasWholeArgument("--caller shutdowner", "shutdown"));
  EXPECT_FALSE(hasWholeArgument("--caller \"REINSTALL app\"", "INSTALL"));
}

TEST(Answers, WordsByStateAndCode) {
  struct Case {
    int state, code;
    const char* result;
    const char* info;
  } cases[] = {
      {kLoadWriter, 0, "OK", " "},
      {kLoadWriter, 400, "OK", " "},
      {kLoadWriter, 420, "Error", "Tray Locked"},
      {kLoadWriter, 423, "Error", "No disc"},
      {kLoadWriter, 426, "Error", "Has disc"},
      {kLoadWriter, 430, "Error", "No disc"},
      {kLoadPrinter, 999, "Error", "Unknown"},
      {kUnloadWriter, 0, "OK", ""},
      {kUnloadWriter, 423, "Error", "No disc"},
      {kUnloadWriter, 430, "Error", ""},
      {kUnloadWriter, 506, "Error", "Output full"},
      {kUnloadPrinter, 420, "Error", "Tray Locked"},
      {kRejectWriter, 423, "Error", ""},
      {kRejectWriter, 400, "OK", ""},
      {kSensors, 999, "OK", "reply"},
      {kBypass, 0, "OK", "STEP-FORWARD\nreply"},
      {kFeed, 423, "Error", "\nreply"},
      {kPrinterInfo, 423, "Error", "reply"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.state) + "/" + std::to_string(c.code));
    std::string result, info;
    const bool bypass = c.state == kBypass;
    ASSERT_TRUE(answerFor(c.state, c.code, bypass ? "STEP-FORWARD" : "", "reply", result, info));
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(info, c.info);
  }
  std::string result, info;
  EXPECT_FALSE(answerFor(4, 0, "", "", result, info));
}

TEST(Answers, MoveStatusesInTheTree) {
  EXPECT_EQ(statusAfterMove(kLoadWriter, 426), "Error");
  EXPECT_EQ(statusAfterMove(kLoadWriter, 430), "No disc");
  EXPECT_EQ(statusAfterMove(kUnloadWriter, 430), "Error");
  EXPECT_EQ(statusAfterMove(kRejectWriter, 0), "Rejected");
  EXPECT_EQ(statusAfterMove(kLoadPrinter, 400), "Loaded");
}

TEST(Answers, LongDeviceIsCutAndStaysTheLastInfoLine) {
  const std::string device(40, 'D');
  auto f = recordFields({"A", device, "load", "OK", " "});
  EXPECT_EQ(f.device, device.substr(0, 31));
  EXPECT_EQ(f.info, device);  // an info of 2 characters or less gives way to the device
  f = recordFields({"A", device, "sensors", "OK", "sensor text"});
  EXPECT_EQ(f.info, "sensor text\n" + device);
  // An info that fills the field is cut so that the device line still fits.
  f = recordFields({"A", std::string(127, 'T'), "sensors", "OK", std::string(300, 'i')});
  ASSERT_LE(f.info.size(), 259u);
  const std::string lastLine = f.info.substr(f.info.rfind('\n') + 1);
  EXPECT_EQ(lastLine, std::string(127, 'T'));
  f = recordFields({"A", "E:", "load", "OK", std::string(300, 'i')});
  EXPECT_EQ(f.device, "E:");
  EXPECT_EQ(f.info.size(), 259u);
}

TEST(IdentityStamp, TwoRobotsInOneSecondGetDistinctStamps) {
  std::time_t last = 0;
  const std::time_t now = std::time(nullptr);
  const std::string first = makeIdentityStamp(now, last, nullptr);
  const std::string second = makeIdentityStamp(now, last, nullptr);
  EXPECT_EQ(first.size(), 14u);
  EXPECT_NE(first, second);
  // A stamp the tree already has is skipped too.
  const std::string third = makeIdentityStamp(now + 100, last, [&](const std::string& s) {
    return s != first && s != second && s.back() != '9';
  });
  EXPECT_EQ(third.size(), 14u);
}

TEST(CallNames, SameModelGetsNumberedNames) {
  const auto add = [](const char* id, const char* name) {
    auto key = plat::RegistryKey::create(plat::RegRoot::CurrentUser,
                                         std::string(suite::kRobotTreeKey) + "\\" + id);
    ASSERT_TRUE(key);
    key->setString("", name);
  };
  EXPECT_EQ(MakeCallNameUnique("M"), "M");
  add("1", "M");
  EXPECT_EQ(MakeCallNameUnique("M"), "M (1)");
  add("2", "M (1)");
  add("3", "M (3)");
  EXPECT_EQ(MakeCallNameUnique("M"), "M (2)");
  EXPECT_EQ(MakeCallNameUnique("Other"), "Other");
}

// Device identifiers are read by their parts; a plain product name, as the
// drive map gives it, stays whole, whatever word it begins with.
TEST(DriveProductName, FormatsDeviceIdentifiersAndPlainNames) {
  const std::pair<std::string, std::string> cases[] = {
      {"Velmora Sim-DVDRW", "VELMORA SIM-DVDRW"},
      {"IDE#CdRomPIONEER_DVD-RW__DVR-112D#5&1f", "PIONEER DVD-RW  DVR-112D"},
      {"SCSI#CdRom&Ven_HL-DT-ST&Prod_BD-RE__BH10LS30#4&2", "HL-DT-ST BD-RE  BH10LS30"},
      {"IDE#CdRomVENTURA_BD-RE_X1#5&1f", "VENTURA BD-RE X1"},
      {"Ventura BD-RE X1", "VENTURA BD-RE X1"},
      {"VEN BD-RE", "VEN BD-RE"},
      {"Prodisc BD-R 16x", "PRODISC BD-R 16X"},
      {"PROD", "PROD"},
      {"CDROM BD-RE 12", "CDROM BD-RE 12"},
      {"CdRomDrive", "CDROMDRIVE"},
      {std::string(50, 'A') + "  ", std::string(31, 'A')},
      {"", ""},
  };
  for (const auto& [raw, expected] : cases) EXPECT_EQ(formatDriveProductName(raw), expected) << raw;
}

// The Blu-ray check of a real drive whose product name begins with "VEN":
// the whole name is looked up in the Blu-ray list.
TEST(DriveProductName, TheBluRayListFindsAPlainNameThatBeginsWithVen) {
  const auto config = plat::configFolder() / "drives.ini";
  std::filesystem::create_directories(config.parent_path());
  std::ofstream(config) << "[G]\nKind=optical\nDevice=/dev/null\nProduct=Ventura BD-RE X1\n";
  plat::RegistryKey::create(plat::RegRoot::CurrentUser,
                            std::string(suite::kBluRayKey) + "\\VENTURA BD-RE X1");
  EXPECT_EQ(GetDriveProductName('G'), "VENTURA BD-RE X1");
  EXPECT_TRUE(IsBluRayDrive('G'));
}

namespace {

std::filesystem::path executable(const std::string& name) {
  const std::filesystem::path path = testenv::root() / name;
  std::ofstream(path) << "#!/bin/sh\nexit 0\n";
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return path;
}

}  // namespace

// The highest usable version wins in one step, whatever the registry order
// ("3.10" comes before "4.0"); a version whose program is missing never
// counts, and one that names the running program by another path is no
// redirect, so a start can never loop.
TEST(NewerVersion, TheHighestUsableVersionIsTakenAndNeverTheRunningProgram) {
  const auto key = plat::RegistryKey::create(plat::RegRoot::CurrentUser, suite::kHarnelVersionKey);
  ASSERT_TRUE(key);
  const std::filesystem::path self = executable("Harnel");
  RegisterRobotManager(self);
  EXPECT_FALSE(FindNewerVersion(self));

  key->createSubkey("3.10")->setString({}, executable("v310").string());
  key->createSubkey("3.6")->setString({}, executable("v36").string());
  key->createSubkey("4.0")->setString({}, executable("v40").string());
  key->createSubkey("5.0")->setString({}, (testenv::root() / "gone").string());
  key->createSubkey("2.9.9.6")->setString({}, executable("older").string());
  EXPECT_EQ(FindNewerVersion(self).value_or(""), testenv::root() / "v40");

  std::filesystem::create_symlink(self, testenv::root() / "link");
  key->createSubkey("4.1")->setString({}, (testenv::root() / "link").string());
  EXPECT_FALSE(FindNewerVersion(self));
}

// The queue of move answers keeps one answer per 300 ms (hours here, at a
// large time scale) without holding back the first: an answer queued after
// a quiet spell leaves at once, the one queued right behind it waits its turn.
TEST(AnswerPacing, TheFirstAnswerLeavesAtOnceAndTheNextWaitsItsTurn) {
  struct SlowClock {
    SlowClock() { setenv("VELMORA_TIME_SCALE", "10000", 1); }
    ~SlowClock() { setenv("VELMORA_TIME_SCALE", before.c_str(), 1); }
    std::string before = std::getenv("VELMORA_TIME_SCALE") ? std::getenv("VELMORA_TIME_SCALE") : "";
  } slow;
  int argc = 1;
  char name[] = "test";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  AnswerOutbox outbox([](const std::string&) {});
  outbox.queue({"Nobody Here", "E:", "load", "OK", ""});
  ASSERT_TRUE(testenv::pumpUntilIdle());
  EXPECT_TRUE(outbox.pending().empty()) << "the first answer waited for the pace";
  outbox.queue({"Nobody Here", "E:", "unload", "OK", ""});
  ASSERT_TRUE(testenv::pumpUntilIdle());
  ASSERT_EQ(outbox.pending().size(), 1u);
  EXPECT_EQ(outbox.pending().front().action, "unload");
}
