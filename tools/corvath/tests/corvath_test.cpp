// Corvath run as a process on the simulated world, answering a test mailbox:
// an image made by genisoimage is byte-identical on the disc; the options
// decide the stages; a disc or an image the burner cannot use is refused
// before anything is written; a source cut short mid-burn ends in "Error".
#include <gtest/gtest.h>

#include <fstream>

#include "devices/burnlib/media_descriptor.h"
#include "tools/common/tests/slow_burn.h"
#include "tools/corvath/image_options.h"

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// An ISO image of a small tree, made by genisoimage.
fs::path makeIso(const std::string& name = "disc.iso", std::size_t bigBytes = 300000) {
  const fs::path tree = testenv::root() / (name + ".tree");
  fs::create_directories(tree / "docs");
  std::ofstream(tree / "readme.txt") << "an image to burn\n";
  std::ofstream big(tree / "docs" / "big.bin", std::ios::binary);
  for (std::size_t i = 0; i < bigBytes; ++i) big.put(static_cast<char>(i * 13 ^ i >> 9));
  big.close();
  const fs::path iso = testenv::root() / name;
  const auto made = testenv::run("/usr/bin/genisoimage", {"-quiet", "-J", "-R", "-V", "IMAGED",
                                                          "-o", iso.string(), tree.string()});
  EXPECT_EQ(made.exitCode, 0) << made.err;
  return iso;
}

struct Record {
  std::string action, result, info;
  std::string text() const {
    return action + " " + result + (result == "Progress" ? "" : ":" + info);
  }
};

std::vector<Record> records(const std::vector<toolharness::Received>& got) {
  std::vector<Record> out;
  for (const auto& r : got) {
    const auto m = r.record();
    EXPECT_EQ(plat::senderText(m), "Corvath");
    out.push_back({plat::actionText(m), plat::resultText(m), plat::infoText(m)});
  }
  return out;
}

std::vector<std::string> withoutProgress(const std::vector<Record>& all) {
  std::vector<std::string> out;
  for (const auto& r : all)
    if (r.result != "Progress") out.push_back(r.text());
  return out;
}

std::vector<std::string> args(const fs::path& image, const std::string& action,
                              const std::string& target = "E:") {
  return {"--caller",     "TestCaller:1", "--action", action,    "--source",
          image.string(), "--target",     target,     "--speed", "16x"};
}

std::vector<Record> burnWith(const fs::path& image, const std::string& action,
                             const std::string& target = "E:") {
  return records(toolharness::runTool("Corvath", args(image, action, target)));
}

sim::Medium discIn(const sim::World& world) {
  return *sim::readMedium(world.topDisc(sim::Place::writer('E'))->folder);
}
std::string trackOn(const sim::World& world, int n = 1) {
  return slurp(world.topDisc(sim::Place::writer('E'))->folder / sim::trackFileName(n));
}

}  // namespace

TEST(CorvathOptions, ActionTokensAndSpeeds) {
  struct Case {
    const char* action;
    bool test, real, verify;
  };
  for (const Case& c :
       {Case{"burn", false, true, false}, Case{"EMULATE", true, false, false},
        Case{"emulate", false, true, false}, Case{"EMULATEBURN/VERIFY", true, true, true},
        Case{"burn/VERIFY/EMULATE", true, false, true}}) {
    SCOPED_TRACE(c.action);
    const auto o = corvath::parseImageOptions(c.action);
    EXPECT_EQ(o.testWrite, c.test);
    EXPECT_EQ(o.realWrite, c.real);
    EXPECT_EQ(o.verify, c.verify);
  }
  tools::DiscRecord dvd, cd, none;
  dvd.dvdClass = true;
  cd.cdClass = true;
  EXPECT_EQ(corvath::writeSpeedKBs("24.0x", dvd), 22160u);
  EXPECT_EQ(corvath::writeSpeedKBs("16.0x", cd), 2800u);
  EXPECT_EQ(corvath::writeSpeedKBs("20.0x", cd), 3250u);
  EXPECT_EQ(corvath::writeSpeedKBs("MAX", cd), 0xFFFFu);
  EXPECT_EQ(corvath::writeSpeedKBs("4.0x", none), 0xFFFFu);
}

TEST(Corvath, AnIsoImageIsByteIdenticalOnTheDiscAndVerified) {
  const fs::path iso = makeIso();
  const auto blank = sim::Medium::blankDisc(5);
  auto world = toolharness::worldWith(&blank);
  const auto got = burnWith(iso, "burn/VERIFY");
  const auto stages = withoutProgress(got);
  ASSERT_FALSE(stages.empty());
  EXPECT_EQ(stages.front(), "Burning Start:");
  EXPECT_EQ(stages.back(), "Verifying OK:Disc\nDVD-R");
  EXPECT_EQ(std::count_if(got.begin(), got.end(),
                          [](const Record& r) { return r.result == "OK" || r.result == "Error"; }),
            1);
  EXPECT_TRUE(trackOn(world) == slurp(iso));
  const auto medium = discIn(world);
  EXPECT_TRUE(medium.closed);
  EXPECT_EQ(medium.volumeLabel, "IMAGED");
  EXPECT_EQ(slurp(world.viewFolder('E') / "readme.txt"), "an image to burn\n");
}

TEST(Corvath, TheOptionsDecideTheStagesAndWhatReachesTheDisc) {
  const fs::path iso = makeIso();
  struct Case {
    const char* action;
    bool written;
    std::vector<std::string> stages;
  };
  const Case cases[] = {
      {"EMULATE", false, {"Emulating Start:", "Emulating OK:Disc\nDVD-R"}},
      // A verify after a test write alone would read a blank disc: it is left out.
      {"EMULATE/VERIFY", false, {"Emulating Start:", "Emulating OK:Disc\nDVD-R"}},
      {"emulate", true, {"Burning Start:", "Burning OK:Disc\nDVD-R"}},
      {"EMULATEBURN/VERIFY",
       true,
       {"Emulating Start:", "Burning Start:", "Verifying OK:Disc\nDVD-R"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    const auto blank = sim::Medium::blankDisc(5);
    auto world = toolharness::worldWith(&blank);
    EXPECT_EQ(withoutProgress(burnWith(iso, c.action)), c.stages);
    EXPECT_EQ(!discIn(world).blank, c.written);
    if (c.written) {
      EXPECT_TRUE(trackOn(world) == slurp(iso));
    }
  }
}

TEST(Corvath, AMediaDescriptorPairIsWrittenAsOneClosedSession) {
  const fs::path iso = makeIso();
  // A DVD's grab: the .mdf holds the sectors as they are, the .mds says so.
  const fs::path dvdMds = testenv::root() / "dvd grab.mds";
  fs::copy_file(iso, testenv::root() / "dvd grab.mdf");
  burn::MediaDescriptor dvd;
  dvd.mediumType = burn::kDescriptorDvdRom;
  dvd.tracks = {{1, 1, burn::TrackKind::Mode1, 0,
                 static_cast<std::uint32_t>(fs::file_size(iso) / 2048), 0, 2048, 0}};
  ASSERT_TRUE(burn::writeMediaDescriptor(dvdMds, dvd));
  {
    const auto blank = sim::Medium::blankDisc(13);
    auto world = toolharness::worldWith(&blank);
    // The descriptor is written for real whatever the options say; the
    // stage words go out as each stage begins.
    const auto stages = withoutProgress(burnWith(dvdMds, "EMULATE/VERIFY"));
    ASSERT_GE(stages.size(), 3u);
    EXPECT_EQ(stages[0], "Burning :");
    EXPECT_EQ(stages[1], "Burning Start:");
    EXPECT_EQ(stages.back(), "Verifying OK:Disc\nDVD+R");
    EXPECT_TRUE(trackOn(world) == slurp(iso));
    EXPECT_TRUE(discIn(world).closed);
  }
  // A CD's grab in raw sectors: the disc takes their user data.
  const fs::path cdMds = testenv::root() / "cd.mds";
  const std::string data = slurp(iso);
  {
    std::ofstream raw(testenv::root() / "cd.mdf", std::ios::binary);
    for (std::size_t at = 0; at < data.size(); at += 2048)
      raw << std::string(16, '\x01') << data.substr(at, 2048) << std::string(288, '\x02');
  }
  burn::MediaDescriptor cd;
  cd.mediumType = burn::kDescriptorCdR;
  cd.tracks = {{1, 1, burn::TrackKind::Mode1, 0, static_cast<std::uint32_t>(data.size() / 2048),
                150, 2352, 0}};
  ASSERT_TRUE(burn::writeMediaDescriptor(cdMds, cd));
  const auto blankCd = sim::Medium::blankDisc(2);
  auto world = toolharness::worldWith(&blankCd);
  EXPECT_EQ(withoutProgress(burnWith(cdMds, "burn")).back(), "Burning OK:Disc\nCD-R");
  EXPECT_TRUE(trackOn(world) == data);
}

// Every refusal comes at once, as the one record of the run, and leaves the
// disc exactly as it was.
TEST(Corvath, ADiscOrImageItCannotUseIsRefusedBeforeAnythingIsWritten) {
  const fs::path iso = makeIso();
  const fs::path cdMds = testenv::root() / "cd.mds";
  fs::copy_file(iso, testenv::root() / "cd.mdf");
  burn::MediaDescriptor cd;
  cd.mediumType = burn::kDescriptorCdRom;
  cd.tracks = {{1, 1, burn::TrackKind::Mode1, 0,
                static_cast<std::uint32_t>(fs::file_size(iso) / 2048), 150, 2048, 0}};
  ASSERT_TRUE(burn::writeMediaDescriptor(cdMds, cd));
  auto tiny = sim::Medium::blankDisc(2);
  tiny.capacity = 20;
  struct Case {
    const char* name;
    std::optional<sim::Medium> medium;
    fs::path image;
    std::string target;
    std::string expected;
  };
  const Case cases[] = {
      {"recorded DVD+RW", sim::Medium::recordedDisc(9, 100), iso, "E:", "burn Error:Need erase"},
      {"recorded BD-R", sim::Medium::recordedDisc(18, 100), iso, "E:", "burn Error:Not blank"},
      {"no disc", std::nullopt, iso, "E:", "burn Error:No disc"},
      {"not an optical drive", sim::Medium::blankDisc(5), iso, "C:", "burn Error:Drive"},
      {"CD image on a DVD", sim::Medium::blankDisc(5), cdMds, "E:", "burn Error:Disc\nDVD-R"},
      {"image larger than the disc", tiny, iso, "E:", "burn Error:Disc\nCD-R"},
      {"image missing", sim::Medium::blankDisc(5), testenv::root() / "none.iso",
       "E:", "burn Error:Disc\nDVD-R"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto world = toolharness::worldWith(c.medium ? &*c.medium : nullptr);
    std::string before;
    if (c.medium) before = sim::formatMedium(discIn(world));
    const auto got = burnWith(c.image, "burn", c.target);
    std::vector<std::string> texts;
    for (const auto& r : got) texts.push_back(r.text());
    EXPECT_EQ(texts, std::vector<std::string>{c.expected});
    if (c.medium) {
      EXPECT_EQ(sim::formatMedium(discIn(world)), before);
    }
  }
  // A burning library that does not start still answers once.
  auto world = toolharness::worldWith(nullptr);
  ASSERT_TRUE(world.setFault("BurnLibraryStart", "1"));
  const auto got = burnWith(iso, "burn");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].text(), "burn Error:System");
}

TEST(Corvath, AnImageCutShortMidBurnEndsInError) {
  const fs::path iso = makeIso("long.iso", 4000000);
  auto world = toolharness::slowBurnWorld(2, fs::file_size(iso));
  const auto last = toolharness::finalRecordAfter(
      "Corvath", args(iso, "burn"), [&] { fs::resize_file(iso, fs::file_size(iso) / 2); });
  ASSERT_TRUE(last);
  EXPECT_EQ(plat::resultText(*last), "Error");
}
