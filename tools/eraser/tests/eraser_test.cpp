// The eraser: its estimate, and Eraser run as a process on the simulated
// world: rewritable discs come out blank with the estimate and progress
// steps on the way, anything else is refused untouched with one record.
#include <gtest/gtest.h>

#include <mutex>

#include "tools/common/tests/tool_harness.h"
#include "tools/eraser/erase_estimate.h"
#include "tools/eraser/erase_progress.h"

namespace {

std::vector<std::string> texts(const std::vector<toolharness::Received>& got) {
  std::vector<std::string> out;
  for (const auto& r : got) {
    const auto m = r.record();
    EXPECT_EQ(plat::senderText(m), "Eraser");
    out.push_back(plat::actionText(m) + " " + plat::resultText(m) + ":" + plat::infoText(m));
  }
  return out;
}

std::vector<std::string> erase(const std::string& action, const std::string& target = "E:") {
  return texts(toolharness::runTool(
      "Eraser", {"--caller", "TestCaller:1", "--action", action, "--target", target}));
}

sim::Medium discIn(const sim::World& world) {
  return *sim::readMedium(world.topDisc(sim::Place::writer('E'))->folder);
}

tools::DiscRecord probed(int type, std::uint64_t total) {
  tools::DiscRecord d;
  d.discType = type;
  d.freeSpace = total;
  const auto cls = tools::discClassOf(type);
  d.cdClass = cls == tools::DiscClass::CD;
  d.dvdClass = cls == tools::DiscClass::DVD;
  d.bdClass = cls == tools::DiscClass::BD;
  return d;
}

}  // namespace

TEST(EraseEstimate, FollowsTheDiscTypeTheEraseAndTheWriteSpeed) {
  EXPECT_EQ(eraser::eraseEstimateSeconds(probed(3, 737'000'000), false, 1760), 39);
  EXPECT_EQ(eraser::eraseEstimateSeconds(probed(7, 4'700'000'000), true, 5540), 957);
  auto bd = probed(19, 25'000'000'000);
  EXPECT_EQ(eraser::eraseEstimateSeconds(bd, false, 8991), 153600 / 8991);
  EXPECT_EQ(eraser::eraseEstimateSeconds(bd, true, 8991), 153600 / 8991);
  bd.bdDualLayer = true;
  EXPECT_EQ(eraser::eraseEstimateSeconds(bd, true, 8991), 307200 / 8991);
  // A drive that reports no write speed is taken at 1x of the disc's class.
  EXPECT_EQ(eraser::eraseEstimateSeconds(probed(9, 4'700'000'000), false, 0), 716800 / 1385);
  EXPECT_EQ(eraser::eraseEstimateSeconds(probed(5, 4'700'000'000), false, 22160), 0);
}

// An erase that ends before the progress thread woke to its estimate still
// sends "Start" with it, and no step after the stop.
TEST(EraseProgress, AnEstimatePublishedJustBeforeTheStopIsSent) {
  std::vector<std::string> sent;
  std::mutex mutex;
  tools::Reporter reporter(
      "TestCaller:1", "Eraser", "E:", "erase",
      [&](const std::string&, std::uint32_t, const std::string& bytes) {
        const auto m = plat::unpackNotifyBounded(bytes);
        std::lock_guard lock(mutex);
        sent.push_back(plat::actionText(m) + " " + plat::resultText(m) + ":" + plat::infoText(m));
        return true;
      },
      [](const std::string&) { return true; });
  {
    eraser::EraseProgress progress(reporter);
    progress.start();
    progress.publishEstimate(32);
    progress.stop();
  }
  std::lock_guard lock(mutex);
  EXPECT_EQ(sent, std::vector<std::string>{"Ereasing Start:32"});
}

TEST(Eraser, RewritableDiscsComeOutBlank) {
  struct Case {
    int type;
    const char* action;
    std::string start;  // the estimate at the drive's top speed
    const char* text;
  };
  // DVD: 4,596,992 KB; CD 8448 KB/s, DVD 22160 KB/s, BD 8991 KB/s at most.
  const Case cases[] = {{3, "erase", "Ereasing Start:20", "CD-RW"},
                        {7, "erase", "Ereasing Start:32", "DVD-RW"},
                        {7, "fullerase", "Ereasing Start:239", "DVD-RW"},
                        {7, "FULLERASE", "Ereasing Start:32", "DVD-RW"},
                        {9, "erase", "Ereasing Start:32", "DVD+RW"},
                        {19, "fullerase", "Ereasing Start:17", "BD-RE"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + c.action);
    auto used = sim::Medium::recordedDisc(c.type, 5000);
    used.closed = false;  // its free space counts into the full erase's estimate
    auto world = toolharness::worldWith(&used);
    const auto got = erase(c.action);
    ASSERT_GE(got.size(), 1u);
    EXPECT_EQ(got.back(), std::string("Ereasing OK:Disc\n") + c.text);
    EXPECT_EQ(std::count(got.begin(), got.end(), c.start), 1) << ::testing::PrintToString(got);
    const auto medium = discIn(world);
    EXPECT_TRUE(medium.blank);
    EXPECT_TRUE(medium.tracks.empty());
    EXPECT_FALSE(medium.closed);
  }
}

TEST(Eraser, ProgressStepsGoOutEverySeventhStepUntilTheEnd) {
  auto robots = sim::defaultRobots();
  robots[0].durations.blankMs = 800000;  // about 2 s for a quick erase, scaled
  ASSERT_TRUE(sim::World::create(sim::worldFolder(), robots, true));
  auto world = *sim::World::open();
  testenv::putInWriter(world, sim::Medium::recordedDisc(9, 5000), 'E');
  const auto got = erase("erase");
  ASSERT_GE(got.size(), 4u);
  EXPECT_EQ(got.front(), "Ereasing Start:32");
  EXPECT_EQ(got.back(), "Ereasing OK:Disc\nDVD+RW");
  std::vector<std::string> steps(got.begin() + 1, got.end() - 1);
  ASSERT_GE(steps.size(), 2u);
  for (std::size_t i = 0; i < steps.size(); ++i)
    EXPECT_EQ(steps[i],
              "Ereasing Progress:" + std::to_string(std::min<std::size_t>(7 * (i + 1), 99)));
}

// A disc the eraser cannot blank is refused at once, as the one record of
// the run, and stays as it was.
TEST(Eraser, WhatCannotBeErasedIsRefusedUntouched) {
  struct Case {
    const char* name;
    std::optional<sim::Medium> medium;
    std::string target;
    std::string expected;
  };
  const Case cases[] = {
      {"recorded DVD-R", sim::Medium::recordedDisc(5, 5000), "E:", "Ereasing Error:Disc\nDVD-R"},
      {"blank CD-R", sim::Medium::blankDisc(2), "E:", "Ereasing Error:Disc\nCD-R"},
      {"DVD-RAM", sim::Medium::recordedDisc(6, 5000), "E:", "Ereasing Error:Disc\nDVD-RAM"},
      {"pressed BD-ROM", sim::Medium::recordedDisc(17, 5000), "E:", "Ereasing Error:Disc\nBD-ROM"},
      {"no disc", std::nullopt, "E:", "Ereasing Error:Disc\nEmpty"},
      {"not an optical drive", sim::Medium::recordedDisc(7, 5000), "C:", "erase Error:Drive"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto world = toolharness::worldWith(c.medium ? &*c.medium : nullptr);
    std::string before;
    if (c.medium) before = sim::formatMedium(discIn(world));
    EXPECT_EQ(erase("erase", c.target), std::vector<std::string>{c.expected});
    if (c.medium) {
      EXPECT_EQ(sim::formatMedium(discIn(world)), before);
    }
  }
  auto world = toolharness::worldWith(nullptr);
  ASSERT_TRUE(world.setFault("BurnLibraryStart", "1"));
  EXPECT_EQ(erase("erase"),
            std::vector<std::string>{"erase Error:System\nThe burning library did not start"});
}
