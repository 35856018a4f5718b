// velmora-reg: what it prints, what it stores, and its exit codes for missing
// keys and values and for bad input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/registry/tool/reg_text.h"
#include "tests/support/test_env.h"

using plat::RegistryKey;
using plat::RegRoot;

namespace {

// Runs velmora-reg as a separate process and compares its output and exit codes with what the
// library reads from the same store. reg passes the arguments as a list, so an empty one stays an
// argument, and hands back the exit code, stdout and stderr. Exit code 1 stands for a key or value
// that is missing, 2 for arguments that cannot be used. Other tests call the number and hex
// parsers directly, and check how much the forget command removes.
testenv::RunResult reg(const std::vector<std::string>& args) {
  return testenv::run(testenv::program("velmora-reg"), args, std::chrono::seconds(60));
}

const std::string kRobot = "SOFTWARE\\Velmora Systems\\ZRRoboter\\20240101120000";

}  // namespace

TEST(RegistryTool, WritesReadsListsAndDeletes) {
  // The empty name argument stands for the default value.
  ASSERT_EQ(reg({"set", kRobot, "", "Robot One"}).exitCode, 0);
  ASSERT_EQ(reg({"set", kRobot, "Online", "1", "--dword"}).exitCode, 0);
  ASSERT_EQ(reg({"set", kRobot + "\\Writer1", "", "E:"}).exitCode, 0);
  // Options may come before or after the other arguments. Blanks, commas and colons may separate
  // the bytes, and both letter cases are read, so this stores 00 FF 10 0A; the tool prints them in
  // lower case with blanks.
  ASSERT_EQ(reg({"set", "--binary", kRobot, "Id", "00 ff,10:0A"}).exitCode, 0);
  // "--" ends the options, so the next argument is taken as text although it starts with dashes.
  ASSERT_EQ(reg({"set", kRobot, "Dash", "--", "--looks-like-an-option"}).exitCode, 0);

  // What the tool wrote, the library reads in another process.
  const auto key = RegistryKey::open(RegRoot::CurrentUser, kRobot);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->getString(), "Robot One");
  EXPECT_EQ(key->getDword("online"), 1u);
  EXPECT_EQ(key->getBinary("ID"), std::string("\x00\xff\x10\x0a", 4));
  EXPECT_EQ(key->getString("Dash"), "--looks-like-an-option");

  EXPECT_EQ(reg({"get", kRobot}).out, "Robot One\n");
  EXPECT_EQ(reg({"get", kRobot, ""}).out, "Robot One\n");
  EXPECT_EQ(reg({"get", kRobot, "ONLINE"}).out, "1\n");
  EXPECT_EQ(reg({"get", kRobot, "Id"}).out, "00 ff 10 0a\n");

  const auto list = reg({"list", kRobot});
  EXPECT_EQ(list.exitCode, 0);
  // Subkeys come first, marked by a backslash, then the values with name, type and data between
  // tabs. The values follow the registry's order, not the order in which they were written.
  EXPECT_EQ(list.out,
            "Writer1\\\n"
            "(default)\tREG_SZ\tRobot One\n"
            "Dash\tREG_SZ\t--looks-like-an-option\n"
            "Id\tREG_BINARY\t00 ff 10 0a\n"
            "Online\tREG_DWORD\t1\n");

  EXPECT_EQ(reg({"delete", kRobot, "Online"}).exitCode, 0);
  // The handle was opened before the other process deleted the value, and must still see the
  // change.
  EXPECT_FALSE(key->getDword("Online"));
  // Writer1 is still below this key, so the tool's delete takes the whole tree, where
  // RegistryKey::deleteKey would refuse.
  EXPECT_EQ(reg({"delete", kRobot}).exitCode, 0);
  EXPECT_FALSE(RegistryKey::exists(RegRoot::CurrentUser, kRobot));
  EXPECT_TRUE(RegistryKey::exists(RegRoot::CurrentUser, "SOFTWARE\\Velmora Systems\\ZRRoboter"));
}

TEST(RegistryTool, TheMachineRootIsSeparate) {
  ASSERT_EQ(
      reg({"--hklm", "set", "SYSTEM\\MountedDevices", "\\DosDevices\\E:", "41 42", "--binary"})
          .exitCode,
      0);
  EXPECT_EQ(reg({"get", "SYSTEM\\MountedDevices", "\\DosDevices\\E:", "--hklm"}).out, "41 42\n");
  // Without --hklm the current user's root is read, where this value was never written, hence 1
  // and not 2.
  EXPECT_EQ(reg({"get", "SYSTEM\\MountedDevices", "\\DosDevices\\E:"}).exitCode, 1);
  const auto key = RegistryKey::open(RegRoot::LocalMachine, "SYSTEM\\MountedDevices");
  ASSERT_TRUE(key);
  EXPECT_EQ(key->getBinary("\\DosDevices\\E:"), "AB");
}

TEST(RegistryTool, ExitCodesForMissingThingsAndBadInput) {
  ASSERT_EQ(reg({"set", "Present", "Value", "x"}).exitCode, 0);
  struct Case {
    std::vector<std::string> args;
    int exitCode;
  };
  // The cases with 1 are well formed but name something missing. Among those with 2, 4294967296 is
  // one more than a DWORD holds, "123" and "1 23" leave half a byte, and get is given an option
  // that belongs to set.
  const std::vector<Case> cases{
      {{"get", "Missing"}, 1},
      {{"get", "Present", "Missing"}, 1},
      {{"list", "Present\\Missing"}, 1},
      {{"delete", "Missing"}, 1},
      {{"delete", "Present", "Missing"}, 1},
      {{"set", "Bad", "N", "12x", "--dword"}, 2},
      {{"set", "Bad", "N", "-1", "--dword"}, 2},
      {{"set", "Bad", "N", "4294967296", "--dword"}, 2},
      {{"set", "Bad", "N", "", "--dword"}, 2},
      {{"set", "Bad", "N", "0g", "--binary"}, 2},
      {{"set", "Bad", "N", "123", "--binary"}, 2},
      {{"set", "Bad", "N", "1 23", "--binary"}, 2},
      {{"set", "Bad", "N", "1", "--dword", "--binary"}, 2},
      {{"get", "Present", "Value", "--dword"}, 2},
      {{"delete", ""}, 2},
      {{"frobnicate", "Present"}, 2},
      {{"get"}, 2},
      {{"set", "Present", "Value"}, 2},
      {{"--bogus", "get", "Present"}, 2},
      {{}, 2},
  };
  for (const auto& c : cases) {
    std::string shown;
    // The brackets keep an empty argument visible in a failure message, as [].
    for (const auto& a : c.args) shown += "[" + a + "] ";
    const auto result = reg(c.args);
    EXPECT_EQ(result.exitCode, c.exitCode) << shown;
    EXPECT_FALSE(result.err.empty()) << shown;
    // A failed call leaves stdout empty, so a script that reads it never takes a message for a
    // value.
    EXPECT_TRUE(result.out.empty()) << shown;
  }
  // Bad input writes nothing, not even the key.
  EXPECT_FALSE(RegistryKey::exists(RegRoot::CurrentUser, "Bad"));
  // None of the failed calls above changed the value that was there.
  EXPECT_EQ(reg({"get", "Present", "Value"}).out, "x\n");
}

TEST(RegistryTool, HelpListsTheCommands) {
  const auto help = reg({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  for (const char* word : {"list", "get", "set", "delete", "--hklm", "--dword", "--binary"}) {
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
  }
}

TEST(RegistryText, NumbersAndHexBytes) {
  using plat::regtext::parseDword;
  using plat::regtext::parseHex;
  EXPECT_EQ(parseDword("0"), 0u);
  EXPECT_EQ(parseDword("4294967295"), 4294967295u);
  // 0x1F is 16 + 15 = 31.
  EXPECT_EQ(parseDword("0x1F"), 31u);
  // Signs, blanks, exponents, a prefix without digits and numbers beyond 32 bits are all refused
  // rather than read in part.
  for (const char* bad : {"", " 1", "1 ", "+1", "-0", "0x", "1e3", "99999999999"}) {
    EXPECT_FALSE(parseDword(bad)) << bad;
  }
  // No digits are a valid run of no bytes, while parseDword refuses an empty text.
  EXPECT_EQ(parseHex(""), "");
  EXPECT_EQ(parseHex("DEADbeef"), "\xde\xad\xbe\xef");
  EXPECT_EQ(plat::regtext::formatHex(*parseHex("00 01 7f 80 ff")), "00 01 7f 80 ff");
}

// What an installation in /opt/a registered goes, and only that: another
// installation's paths, the user's settings, a folder whose name merely
// begins the same, a key that holds more than the program's path.
TEST(RegistryTool, ForgetRemovesOnlyWhatNamesTheFolder) {
  const std::string maker = "SOFTWARE\\Velmora Systems";
  // ASSERT_TRUE returns without a value, so it can be used only because this lambda returns
  // nothing.
  const auto set = [](const std::string& key, const std::string& name, const std::string& text) {
    ASSERT_TRUE(RegistryKey::create(RegRoot::CurrentUser, key)->setString(name, text));
  };
  set(maker, "Language", "Deutsch");
  set(maker + "\\Orvane Pro3", "", "/opt/a/lib/OrvanePro3");
  set(maker + "\\Orvane Pro3\\Applications\\Burn Data", "", "/opt/a/lib/Pellara");
  set(maker + "\\Orvane Pro3\\Applications\\Burn Data", "Title", "Burn Data");
  set(maker + "\\Orvane Pro3\\Applications\\Burn Data\\3.5.0.9", "", "/opt/a/lib/Pellara");
  set(maker + "\\Orvane Pro3\\Applications\\Burn Audio", "", "/opt/b/lib/Sorvik");
  set(maker + "\\Trimbor", "", "/opt/a/lib/Trimbel");
  set(maker + "\\Testrel", "", "/opt/a/library/Testrel");
  set(maker + "\\ZRRoboter", "", "/opt/a/lib/Harnel");
  set(maker + "\\ZRRoboter\\20240101", "", "Robot One");
  set(maker + "\\ZRRoboter\\20240101", "Folder", "/opt/a/lib");
  // A value that is not text is not compared with the folder and has to survive.
  ASSERT_TRUE(
      RegistryKey::create(RegRoot::CurrentUser, maker + "\\ZRRoboter")->setDword("Count", 1));

  // The slash at the end is trimmed before the comparison; otherwise the value "/opt/a/lib" would
  // not match.
  const auto forgot = reg({"forget", "/opt/a/lib/"});
  EXPECT_EQ(forgot.exitCode, 0) << forgot.err;
  EXPECT_NE(forgot.out.find("Burn Data\\(default)"), std::string::npos) << forgot.out;

  const auto has = [](const std::string& key) {
    return RegistryKey::exists(RegRoot::CurrentUser, key);
  };
  EXPECT_FALSE(has(maker + "\\Orvane Pro3\\Applications\\Burn Data"));
  EXPECT_FALSE(has(maker + "\\Trimbor"));
  const auto product = RegistryKey::open(RegRoot::CurrentUser, maker + "\\Orvane Pro3");
  ASSERT_TRUE(product) << "another installation's program is still listed below it";
  // The default value named the folder and is gone, but the key stays because Burn Audio is still
  // below it.
  EXPECT_FALSE(product->getString());
  EXPECT_EQ(
      RegistryKey::open(RegRoot::CurrentUser, maker + "\\Orvane Pro3\\Applications\\Burn Audio")
          ->getString(),
      "/opt/b/lib/Sorvik");
  // "/opt/a/library" starts with "/opt/a/lib", but the next character is 'r' and not a slash.
  EXPECT_EQ(RegistryKey::open(RegRoot::CurrentUser, maker + "\\Testrel")->getString(),
            "/opt/a/library/Testrel");
  EXPECT_EQ(RegistryKey::open(RegRoot::CurrentUser, maker)->getString("Language"), "Deutsch");
  const auto robots = RegistryKey::open(RegRoot::CurrentUser, maker + "\\ZRRoboter");
  ASSERT_TRUE(robots) << "the robot tree is the user's";
  EXPECT_FALSE(robots->getString());
  EXPECT_EQ(robots->getDword("Count"), 1u);
  const auto robot = RegistryKey::open(RegRoot::CurrentUser, maker + "\\ZRRoboter\\20240101");
  ASSERT_TRUE(robot);
  EXPECT_EQ(robot->getString(), "Robot One");
  // Folder was exactly the forgotten path and goes alone: the default value "Robot One" keeps the
  // key.
  EXPECT_FALSE(robot->getString("Folder"));

  // Once the other installation goes too, nothing of either is left.
  EXPECT_EQ(reg({"forget", "/opt/b/lib"}).exitCode, 0);
  // Burn Audio goes by its default value. That leaves Applications without subkeys or values, so
  // it goes too, and then Orvane Pro3 for the same reason.
  EXPECT_FALSE(has(maker + "\\Orvane Pro3"));
  EXPECT_EQ(reg({"forget", "relative/lib"}).exitCode, 2);
}
