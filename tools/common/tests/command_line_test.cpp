// The tools' switch-and-value pairs and the speed labels.
#include "tools/common/command_line.h"

#include <gtest/gtest.h>

using tools::parseToolCommandLine;

TEST(ToolCommandLine, PairsFromTheArgumentVector) {
  struct Case {
    std::vector<std::string> args;
    std::string caller, target, source, speed;
  } cases[] = {
      // values pass whole, blanks and dashes included
      {{"--source", "C:\\My Images\\a-b.iso", "--target", "e:"},
       "",
       "e:",
       "C:\\My Images\\a-b.iso",
       ""},
      {{"--source", "/x -y.iso"}, "", "", "/x -y.iso", ""},
      // a value split at its blanks by a caller is joined back; "-y.iso" is no switch
      {{"--source", "/x", "-y.iso"}, "", "", "/x -y.iso", ""},
      // a switch followed by a switch gets an empty value
      {{"--caller", "--target", "E:"}, "", "E:", "", ""},
      // names without regard to case, short forms, one dash, the last pair wins
      {{"--Caller", "Box1", "--TARGET", "e:", "-t", "F:", "-s", "job"}, "Box1", "F:", "job", ""},
      // unknown names are ignored with their values
      {{"--foo", "bar", "--c", "X", "--bogus"}, "X", "", "", ""},
      {{"--speed", "16x"}, "", "", "", "16.0x"},
      {{"-speed", "16 X"}, "", "", "", "16.0x"},
      {{"--SPEED", "16.0X"}, "", "", "", "16.0x"},
      {{"--speed", "MAX"}, "", "", "", "MAX"},
      {{"--speed", "2.4X"}, "", "", "", "2.4x"},
      {{"--speed", "18.0x"}, "", "", "", "18.0x"},
  };
  for (const auto& c : cases) {
    const auto line = parseToolCommandLine(c.args);
    EXPECT_EQ(line.caller, c.caller) << c.args[0] << " " << c.args[1];
    EXPECT_EQ(line.target, c.target) << c.args[0];
    EXPECT_EQ(line.source, c.source) << c.args[0];
    EXPECT_EQ(line.speed, c.speed) << c.args[0];
  }
}

TEST(ToolCommandLine, ModeDebugAndQualityOnlyForTheTools) {
  EXPECT_TRUE(parseToolCommandLine({"--mode", "debug"}).debug);
  EXPECT_FALSE(parseToolCommandLine({"--mode", "Debug"}).debug);
  EXPECT_EQ(parseToolCommandLine({"--quality", "3"}).quality, 3);
  EXPECT_EQ(parseToolCommandLine({"--quality", "x"}).quality, 0);
  const auto burner = parseToolCommandLine({"--mode", "debug", "--quality", "3"},
                                           tools::CommandLineFlavor::DataBurner);
  EXPECT_FALSE(burner.debug);
  EXPECT_EQ(burner.quality, 0);
}
