// The tools' answers read by their form: a table of Testrel's answers (a
// recorded disc whose label reads like a blank disc's among them) and of
// Grevik's.
#include "suite/tool_answers.h"

#include <gtest/gtest.h>

#include <fstream>

#include "suite/programs.h"
#include "tests/support/test_env.h"

namespace suite {
namespace {

using Kind = DiscInfo::Kind;

TEST(ToolAnswers, TestrelAnswersAreReadByTheirForm) {
  struct Case {
    const char* result;
    const char* info;
    std::optional<Kind> kind;
    const char* label = "";
  };
  const Case cases[] = {
      {"DVD-R", "Blank\n4489.25 MB", Kind::Blank},
      {"CD-RW", "BACKUP\nUsed Space=612.40\nMultiple tracks", Kind::Recorded, "BACKUP"},
      // Labels that read like the other forms stay labels.
      {"DVD+R", "Blank\nUsed Space=3.00", Kind::Recorded, "Blank"},
      {"CD-R", "Used Space=1\nUsed Space=700.00\nAudio track", Kind::Recorded, "Used Space=1"},
      {"BD-R", "\nUsed Space=0.50", Kind::Recorded, ""},
      {"Empty", "", Kind::Empty},
      {"Error", "Drive", Kind::Error},
      // No form of Testrel's: nothing to act on.
      {"DVD-R", "Blank", std::nullopt},
      {"DVD-R", "Blank\nfull", std::nullopt},
      {"", "Blank\n4489.25 MB", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.result) + " / " + c.info);
    const std::optional<DiscInfo> disc = readDiscInfo(c.result, c.info);
    ASSERT_EQ(disc.has_value(), c.kind.has_value());
    if (!disc) continue;
    EXPECT_EQ(disc->kind, *c.kind);
    EXPECT_EQ(disc->volumeLabel, c.label);
  }
  const auto blank = readDiscInfo("BD-R DL", "Blank\n46196.00 MB");
  EXPECT_DOUBLE_EQ(blank->freeMb, 46196.0);
  EXPECT_TRUE(blank->bd() && blank->doubleLayer() && !blank->rewritable());
  const auto audio = readDiscInfo("CD-RW", "MIX\nUsed Space=600.25\nAudio track");
  EXPECT_TRUE(audio->audioTracks && !audio->multipleTracks && audio->rewritable());
  EXPECT_DOUBLE_EQ(audio->usedMb, 600.25);
  EXPECT_EQ(readDiscInfo("Error", "System")->error, "System");
}

// A tool's "Error" that is no disc's fault: its burning library did not
// start, or its source cannot be read; the device's "System", "Disc" and
// "Drive" may be the disc's or the writer's.
TEST(ToolAnswers, AFaultNotTheDiscsIsReadByItsForm) {
  const struct {
    std::string info;
    std::string why;
  } cases[] = {
      {libraryNotStartedInfo(), "the burning library did not start"},
      {"Source", "its source cannot be read"},
      {"Source\n/data/a.txt", "its source cannot be read: /data/a.txt"},
      {"System", ""},
      {"System\nlock failed", ""},
      {"Disc", ""},
      {"Drive", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(faultNotTheDiscs(c.info), c.why) << c.info;
}

TEST(ToolAnswers, GrevikAnswersAreReadByTheirForm) {
  EXPECT_EQ(readGrabAnswer("Progress", "42").percent, 42);
  const GrabAnswer waves = readGrabAnswer("OK", "Waves\nGrab_1");
  EXPECT_EQ(waves.kind, GrabAnswer::Kind::Waves);
  EXPECT_EQ(waves.wavesBase, "Grab_1");
  // An image whose name reads "Waves" is an image.
  const GrabAnswer image = readGrabAnswer("OK", "Waves");
  EXPECT_EQ(image.kind, GrabAnswer::Kind::Image);
  EXPECT_EQ(image.image, "Waves");
  EXPECT_EQ(readGrabAnswer("OK", "/images/a.iso").image, "/images/a.iso");
  const GrabAnswer refused = readGrabAnswer("Error", "Multi-Session not supported");
  EXPECT_EQ(refused.kind, GrabAnswer::Kind::Error);
  EXPECT_TRUE(refused.multiSession);
  EXPECT_FALSE(readGrabAnswer("Error", "Disc").multiSession);
  EXPECT_EQ(readGrabAnswer("Start", "").kind, GrabAnswer::Kind::Other);

  const std::filesystem::path folder = testenv::root();
  for (int n : {1, 2, 4}) std::ofstream(folder / ("Grab_" + std::to_string(n) + ".wav")) << "RIFF";
  EXPECT_EQ(grabbedWaves(folder, "Grab"),
            (std::vector<std::filesystem::path>{folder / "Grab_1.wav", folder / "Grab_2.wav"}));
}

TEST(ToolAnswers, EveryToolHasOneSenderAndTheTableFindsIt) {
  for (const ToolInfo& tool : tools()) {
    EXPECT_EQ(&toolInfo(tool.tool), &tool);
    EXPECT_EQ(toolOfSender(tool.sender), &tool);
  }
  EXPECT_EQ(toolOfSender("Trimbor")->tool, Tool::Trimbel);
  EXPECT_EQ(toolOfSender("Trimbel"), nullptr);
  EXPECT_EQ(toolOfSender("Autoloader"), nullptr);
}

// A robots-manager answer for a long device name carries the whole name on
// its info's last line; a short one names its device whole.
TEST(ToolAnswers, TheDeviceOfARobotAnswerIsReadWhole) {
  const std::string name = "Velmora Disc Printer (simulated)";  // 32 characters
  const std::string cut = name.substr(0, 31);
  EXPECT_EQ(answerDevice(cut, name), name);
  EXPECT_EQ(answerDevice(cut, "Error code = 7\n" + name), name);
  EXPECT_EQ(answerDevice(cut, "Error code = 7"), cut);  // no whole name given
  EXPECT_EQ(answerDevice("E:", "Has disc\nE:"), "E:");
  EXPECT_EQ(answerDevice("Disc Printer", ""), "Disc Printer");
}

}  // namespace
}  // namespace suite
