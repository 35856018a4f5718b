// Testrel run as a process on simulated discs, answering a test mailbox.
#include <gtest/gtest.h>

#include "tools/common/tests/tool_harness.h"

namespace {

sim::Medium disc(int type, bool blank, std::uint32_t capacity, std::vector<sim::Track> tracks,
                 std::string label = {}) {
  sim::Medium m = sim::Medium::blankDisc(type);
  m.capacity = capacity;
  m.blank = blank;
  m.tracks = std::move(tracks);
  for (const auto& t : m.tracks) m.sessions = std::max(m.sessions, t.session);
  m.closed = !blank;
  m.volumeLabel = std::move(label);
  return m;
}

sim::Track track(int number, int session, int mode, std::uint32_t start, std::uint32_t end) {
  sim::Track t;
  t.number = number;
  t.session = session;
  t.mode = mode;
  t.start = start;
  t.end = end;
  return t;
}

}  // namespace

TEST(Testrel, OneRecordPerDiscTypeAndState) {
  struct Case {
    const char* name;
    std::optional<sim::Medium> medium;
    std::string result;
    std::string info;
  };
  const Case cases[] = {
      {"blank DVD+R", disc(13, true, 4'700'000'000ull / 2048, {}), "DVD+R", "Blank\n4482.27 MB"},
      {"blank CD-R", disc(2, true, 359'847, {}), "CD-R", "Blank\n702.83 MB"},
      {"recorded CD-R", disc(2, false, 359'847, {track(1, 1, 1, 0, 51200)}, "BACKUP"), "CD-R",
       "BACKUP\nUsed Space=100.00"},
      {"audio CD, two tracks",
       disc(2, false, 359'847, {track(1, 1, 0, 0, 512), track(2, 1, 0, 512, 1024)}), "CD-R",
       "\nUsed Space=2.00\nAudio track"},
      {"CD, two data sessions",
       disc(2, false, 359'847, {track(1, 1, 1, 0, 512), track(2, 2, 1, 512, 1024)}), "CD-R",
       "\nUsed Space=2.00\nMultiple tracks"},
      {"closed DVD-R", disc(5, false, 2'295'104, {track(1, 1, 1, 0, 1024)}, "DATA"), "DVD-R",
       "DATA\nUsed Space=2.00"},
      {"blank DVD+R DL", disc(15, true, 4'173'824, {}), "DVD+R DL", "Blank\n8152.00 MB"},
      {"blank BD-R", disc(18, true, 12'219'392, {}), "BD-R", "Blank\n23866.00 MB"},
      {"written DVD+RW", disc(9, false, 2'295'104, {track(1, 1, 1, 0, 2048)}, "RW"), "DVD+RW",
       "RW\nUsed Space=4.00"},
      {"pressed DVD-ROM", sim::Medium::recordedDisc(4, 5120), "DVD-ROM",
       "RECORDED\nUsed Space=10.00"},
      {"no disc", std::nullopt, "Empty", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    toolharness::worldWith(c.medium ? &*c.medium : nullptr);
    const auto got = toolharness::runTool(
        "Testrel", {"--caller", "TestCaller:1", "--target", "e:", "--action", "x"});
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, plat::COPYDATA_NOTIFY);
    const auto m = got[0].record();
    EXPECT_EQ(plat::senderText(m), "Testrel");
    EXPECT_EQ(plat::deviceText(m), "E:");
    EXPECT_EQ(plat::actionText(m), "CdRom0");
    EXPECT_EQ(plat::resultText(m), c.result);
    EXPECT_EQ(plat::infoText(m), c.info);
  }
}

TEST(Testrel, ErrorsForANonDriveAndALibraryThatDoesNotStart) {
  auto world = toolharness::worldWith(nullptr);
  auto got = toolharness::runTool("Testrel", {"--caller", "TestCaller:1", "--target", "C:"});
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(plat::resultText(got[0].record()), "Error");
  EXPECT_EQ(plat::infoText(got[0].record()), "Drive");

  ASSERT_TRUE(world.setFault("BurnLibraryStart", "1"));
  got = toolharness::runTool("Testrel", {"--caller", "TestCaller:1", "--target", "E:"});
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(plat::resultText(got[0].record()), "Error");
  EXPECT_EQ(plat::infoText(got[0].record()), "System");

  // No caller: nothing is sent, the tool still ends normally.
  got = toolharness::runTool("Testrel", {"--target", "E:"});
  EXPECT_TRUE(got.empty());
}
