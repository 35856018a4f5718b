// Corvath run as a process on the simulated world, answering a test mailbox:
// an image made by genisoimage is byte-identical on the disc; the options
// decide the stages; a disc or an image the burner cannot use is refused
// before anything is written; a source cut short mid-burn ends in "Error".
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/core/files.h"
#include "suite/mds_file.h"
#include "tools/common/tests/slow_burn.h"
#include "tools/corvath/image_options.h"
#include "tools/corvath/mdf_track.h"

namespace fs = std::filesystem;

namespace {

// Reads in binary so that the comparisons are byte for byte. A file that cannot be opened gives an
// empty string, not an error.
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
  // The shift binds before the xor, so the value is (i * 13) ^ (i >> 9), cut to a byte. The first
  // part repeats every 256 bytes and the second changes every 512, so neighbouring 2048-byte
  // sectors differ and a swapped pair would show in a comparison.
  for (std::size_t i = 0; i < bigBytes; ++i) big.put(static_cast<char>(i * 13 ^ i >> 9));
  // Closing flushes the last buffered bytes; without it genisoimage could pack a shorter big.bin.
  big.close();
  const fs::path iso = testenv::root() / name;
  // The label IMAGED is read back from the burned disc later, and the Joliet and Rock Ridge names
  // keep readme.txt in its lower-case form.
  const auto made = testenv::run("/usr/bin/genisoimage", {"-quiet", "-J", "-R", "-V", "IMAGED",
                                                          "-o", iso.string(), tree.string()});
  // A fatal ASSERT cannot be used in a function that returns a value, so a failed run is reported
  // here and the test goes on.
  EXPECT_EQ(made.exitCode, 0) << made.err;
  return iso;
}

// One received message reduced to the three texts the tests compare. text() joins them as "action
// result:info", so an empty info still leaves the colon, as in "Burning Start:". Progress records
// lose their info, which changes from step to step.
struct Record {
  std::string action, result, info;
  std::string text() const {
    return action + " " + result + (result == "Progress" ? "" : ":" + info);
  }
};

// Converts what the mailbox received, in order of arrival, and checks the sender of each message
// on the way, so the tests that go through here need no sender check of their own.
std::vector<Record> records(const std::vector<toolharness::Received>& got) {
  std::vector<Record> out;
  for (const auto& r : got) {
    const auto m = r.record();
    EXPECT_EQ(plat::senderText(m), "Corvath");
    out.push_back({plat::actionText(m), plat::resultText(m), plat::infoText(m)});
  }
  return out;
}

// The order of the remaining records is kept, which lets a test compare the whole list of stages.
// How many Progress records arrive depends on timing, so they are dropped.
std::vector<std::string> withoutProgress(const std::vector<Record>& all) {
  std::vector<std::string> out;
  for (const auto& r : all)
    if (r.result != "Progress") out.push_back(r.text());
  return out;
}

// The command line of one run. The action string carries the options too, such as "burn/VERIFY",
// and the speed is the same for each test.
std::vector<std::string> args(const fs::path& image, const std::string& action,
                              const std::string& target = "E:") {
  return {"--caller",     "TestCaller:1", "--action", action,    "--source",
          image.string(), "--target",     target,     "--speed", "16x"};
}

std::vector<Record> burnWith(const fs::path& image, const std::string& action,
                             const std::string& target = "E:") {
  return records(toolharness::runTool("Corvath", args(image, action, target)));
}

// A media descriptor of one track beside its data file (same name, ".mdf").
void writeDescriptor(const fs::path& mds, mds::Medium medium, const mds::Track& track) {
  mds::Descriptor d;
  d.medium = medium;
  d.tracks = {track};
  // The temporary stream is closed at the end of this statement, so the descriptor is complete on
  // disk before a tool opens it.
  std::ofstream(mds, std::ios::binary) << mds::encode(d);
}

// The length a descriptor states for a track holding this file as 2048-byte sectors. A partial
// last sector would be dropped by the division.
std::uint32_t sectorsOf(const fs::path& file) {
  return static_cast<std::uint32_t>(fs::file_size(file) / 2048);
}

// Reads the medium afresh from the folder of the disc in writer E, so it shows what the burner's
// process left there. A disc must be in the writer: both the disc and the medium are dereferenced
// unchecked.
sim::Medium discIn(const sim::World& world) {
  return *sim::readMedium(world.topDisc(sim::Place::writer('E'))->folder);
}
// The stored bytes of one track of the disc in writer E, counted from 1. It has the same need for
// a disc as discIn().
std::string trackOn(const sim::World& world, int n = 1) {
  return slurp(world.topDisc(sim::Place::writer('E'))->folder / sim::trackFileName(n));
}

}  // namespace

TEST(CorvathOptions, ActionTokens) {
  struct Case {
    const char* action;
    bool test, real, verify;
  };
  // The tokens are matched by case: "EMULATE" asks for a test write alone, while "emulate" is
  // taken as a plain burn. "EMULATEBURN" asks for both writes, and a separate EMULATE after "burn"
  // takes the real write away again.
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
}

// The user data of stored sectors: raw sectors give their 2048 bytes after
// sync and header; a data file cut short fails the read.
TEST(CorvathMdfTrack, RawSectorsGiveTheirUserDataAndACutFileFails) {
  // The offset depends on the mode as well as on the stored size: 2048-byte sectors start with
  // their user data, 2352-byte data sectors have 16 bytes before it, and the 2448-byte case has
  // 24.
  EXPECT_EQ(mds::userDataOffset({1, mds::kModeData, 2048, 0, 1, 0}, false), 0);
  EXPECT_EQ(mds::userDataOffset({1, mds::kModeData, 2352, 0, 1, 0}, false), 16);
  EXPECT_EQ(mds::userDataOffset({1, 0xAC, 2448, 0, 1, 0}, false), 24);
  // Audio has no user data in this sense, and MdfTrackSource::read() turns the negative offset
  // into a failure.
  EXPECT_EQ(mds::userDataOffset({1, mds::kModeAudio, 2352, 0, 1, 0}, false), -1);
  EXPECT_EQ(mds::userDataOffset({1, mds::kModeDvd, 2048, 0, 1, 0}, true), 0);
  const fs::path mdf = testenv::root() / "raw.mdf";
  {
    std::ofstream raw(mdf, std::ios::binary);
    // Each sector is 16 + 2048 + 288 = 2352 bytes. The filler differs from a, b and c, so a wrong
    // offset would bring a foreign byte into the result.
    for (char fill : {'a', 'b', 'c'})
      raw << std::string(16, '\x5A') << std::string(2048, fill) << std::string(288, '\x5A');
  }
  // The fifth value is the length in sectors and the last the offset in the data file, so size()
  // is 3 * 2048 = 6144.
  const mds::Track track{1, mds::kModeData, 2352, 0, 3, 0};
  corvath::MdfTrackSource source(mdf, track, 16);
  std::string out(source.size(), '\0');
  std::size_t got = 0;
  // 5000 bytes end inside the third sector, 904 bytes into it, so the next call has to resume in
  // the middle of a sector.
  ASSERT_TRUE(source.read(out.data(), 5000, got));
  // The pointer and the length are worked out from the old count of 5000 before read() sets got
  // back to 0. The call then fetches the remaining 1144 bytes.
  ASSERT_TRUE(source.read(out.data() + got, out.size() - got, got));
  EXPECT_EQ(out, std::string(2048, 'a') + std::string(2048, 'b') + std::string(2048, 'c'));
  ASSERT_TRUE(source.rewind());
  // The first sector's user data ends at 2064 and still fits. The second's starts at 2368, where
  // only 632 of the 2048 bytes are left, so the read must fail there.
  fs::resize_file(mdf, 3000);
  EXPECT_FALSE(source.read(out.data(), out.size(), got));
}

TEST(Corvath, AnIsoImageIsByteIdenticalOnTheDiscAndVerified) {
  const fs::path iso = makeIso();
  const auto blank = sim::Medium::blankDisc(5);
  auto world = toolharness::worldWith(&blank);
  // The upper-case VERIFY moves the final OK from the Burning stage to the Verifying stage.
  const auto got = burnWith(iso, "burn/VERIFY");
  const auto stages = withoutProgress(got);
  ASSERT_FALSE(stages.empty());
  EXPECT_EQ(stages.front(), "Burning Start:");
  EXPECT_EQ(stages.back(), "Verifying OK:Disc\nDVD-R");
  // A caller takes OK or Error as the end of the run, so there must be exactly one of them however
  // many stages ran.
  EXPECT_EQ(std::count_if(got.begin(), got.end(),
                          [](const Record& r) { return r.result == "OK" || r.result == "Error"; }),
            1);
  // Comparing inside EXPECT_TRUE keeps a failure from printing both images, which EXPECT_EQ would
  // do.
  EXPECT_TRUE(trackOn(world) == slurp(iso));
  const auto medium = discIn(world);
  EXPECT_TRUE(medium.closed);
  EXPECT_EQ(medium.volumeLabel, "IMAGED");
  // Reading a file through the drive's view shows that the burned image also works as a file
  // system.
  EXPECT_EQ(slurp(world.viewFolder('E') / "readme.txt"), "an image to burn\n");
}

TEST(Corvath, TheOptionsDecideTheStagesAndWhatReachesTheDisc) {
  const fs::path iso = makeIso();
  struct Case {
    const char* action;
    bool written;
    std::vector<std::string> stages;
  };
  // When both writes run, the test write announces only its start; the one OK comes from the last
  // stage. A run that only emulates gives its OK under "Emulating".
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
    // Each case gets a new blank disc and world, since a disc written by one case would be refused
    // by the next.
    const auto blank = sim::Medium::blankDisc(5);
    auto world = toolharness::worldWith(&blank);
    EXPECT_EQ(withoutProgress(burnWith(iso, c.action)), c.stages);
    // After a test write alone the disc must still be blank, although the run ended in OK.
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
  // The data file must share the descriptor's name up to the extension. The space in the name also
  // checks that the path reaches the tool in one piece.
  fs::copy_file(iso, testenv::root() / "dvd grab.mdf");
  writeDescriptor(dvdMds, mds::Medium::DvdRom, {1, mds::kModeDvd, 2048, 0, sectorsOf(iso), 0});
  {
    const auto blank = sim::Medium::blankDisc(13);
    auto world = toolharness::worldWith(&blank);
    // The descriptor is written for real whatever the options say; the
    // stage words go out as each stage begins.
    const auto stages = withoutProgress(burnWith(dvdMds, "EMULATE/VERIFY"));
    // Only the first two stages and the last are fixed here. The length is asserted first because
    // the indexing below needs it.
    ASSERT_GE(stages.size(), 3u);
    // This record has both an empty result and an empty info, so only the action and the
    // separators remain.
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
    // Each 2048-byte sector of the image is wrapped to 16 + 2048 + 288 = 2352 bytes, the stored
    // size the descriptor gives. The two fillers must not turn up on the disc.
    for (std::size_t at = 0; at < data.size(); at += 2048)
      raw << std::string(16, '\x01') << data.substr(at, 2048) << std::string(288, '\x02');
  }
  writeDescriptor(cdMds, mds::Medium::CdR, {1, mds::kModeData, 2352, 0, sectorsOf(iso), 0});
  const auto blankCd = sim::Medium::blankDisc(2);
  auto world = toolharness::worldWith(&blankCd);
  EXPECT_EQ(withoutProgress(burnWith(cdMds, "burn")).back(), "Burning OK:Disc\nCD-R");
  EXPECT_TRUE(trackOn(world) == data);
}

// The disc grabber's pair of a data disc, CD or DVD, burns back to the same
// data on a blank disc of the same class.
TEST(Corvath, APairTheGrabberWroteBurnsBackToTheSameData) {
  const fs::path iso = makeIso();
  const std::string data = slurp(iso);
  // Type 2 is a CD-R and type 5 a DVD-R, as the final records name them.
  for (const int type : {2, 5}) {
    SCOPED_TRACE(type);
    auto master = sim::Medium::recordedDisc(type, sectorsOf(iso));
    auto world = toolharness::worldWith(&master);
    // The recorded disc's first track is replaced by the image before the grab, so the grabber
    // reads known data. The disc was made with the image's sector count, which keeps its length
    // and its contents in step.
    std::ofstream(world.topDisc(sim::Place::writer('E'))->folder / sim::trackFileName(1),
                  std::ios::binary)
        << data;
    // The type is part of the name, so the second pass does not meet the first pass's pair.
    const fs::path pair = testenv::root() / ("grab" + std::to_string(type) + ".mds");
    const auto grabbed = toolharness::runTool(
        "Grevik", {"--caller", "TestCaller:1", "--target", "E:", "--source", pair.string()});
    ASSERT_FALSE(grabbed.empty());
    ASSERT_EQ(plat::resultText(grabbed.back().record()), "OK");
    // The master has to leave the writer before the blank goes in; the burn would otherwise find a
    // recorded disc.
    ASSERT_EQ(world.move(sim::Place::writer('E'), testenv::kReject), sim::MoveResult::Ok);
    testenv::putInWriter(world, sim::Medium::blankDisc(type), 'E');
    EXPECT_EQ(withoutProgress(burnWith(pair, "burn/VERIFY")).back(),
              std::string("Verifying OK:Disc\n") + (type == 2 ? "CD-R" : "DVD-R"));
    EXPECT_TRUE(trackOn(world) == data);
  }
}

TEST(Corvath, BurnsToAFilePseudoDriveAndTheEraserBlanksIt) {
  const fs::path iso = makeIso();
  // No simulated disc is needed: the target is drive S, whose storage is the plain file named in
  // drives.ini.
  toolharness::worldWith(nullptr);
  const fs::path drive = testenv::root() / "pseudo drive.iso";
  ASSERT_TRUE(plat::atomicReplace(plat::configFolder() / "drives.ini",
                                  "[S]\nKind=optical\nDevice=stdio:" + drive.string() + "\n"));
  const auto got = records(toolharness::runTool("Corvath", args(iso, "burn/VERIFY", "S:")));
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.back().text(), "Verifying OK:Disc\nDVD+RW");
  // Only the first bytes, as many as the image has, are compared, so the drive's file may be
  // longer than the image.
  EXPECT_TRUE(slurp(drive).substr(0, fs::file_size(iso)) == slurp(iso));
  // Written, it takes no second image until it is blanked.
  EXPECT_EQ(withoutProgress(burnWith(iso, "burn", "S:")),
            std::vector<std::string>{"burn Error:Need erase"});
  const auto erased = toolharness::runTool(
      "Eraser", {"--caller", "TestCaller:1", "--action", "erase", "--target", "S:"});
  ASSERT_FALSE(erased.empty());
  EXPECT_EQ(plat::resultText(erased.back().record()), "OK");
  EXPECT_EQ(withoutProgress(burnWith(iso, "burn", "S:")).back(), "Burning OK:Disc\nDVD+RW");
}

// Every refusal comes at once, as the one record of the run, and leaves the
// disc exactly as it was.
TEST(Corvath, ADiscOrImageItCannotUseIsRefusedBeforeAnythingIsWritten) {
  const fs::path iso = makeIso();
  const fs::path cdMds = testenv::root() / "cd.mds";
  fs::copy_file(iso, testenv::root() / "cd.mdf");
  // The sectors are plain 2048-byte ones and the data file is complete, so on a DVD only the
  // descriptor's medium stands in the way.
  writeDescriptor(cdMds, mds::Medium::CdRom, {1, mds::kModeData, 2048, 0, sectorsOf(iso), 0});
  const fs::path audioMds = testenv::root() / "audio.mds";
  fs::copy_file(iso, testenv::root() / "audio.mdf");
  // 100 sectors of 2352 bytes are 235200 bytes, which the copied file of more than 300000 can
  // hold. The audio mode is therefore the reason for the refusal, not the length.
  writeDescriptor(audioMds, mds::Medium::CdR, {1, mds::kModeAudio, 2352, 0, 100, 0});
  const fs::path shortMds = testenv::root() / "short.mds";
  fs::copy_file(iso, testenv::root() / "short.mdf");
  // One sector more than the file holds: the track would end 2048 bytes past the end of the data.
  writeDescriptor(shortMds, mds::Medium::DvdR, {1, mds::kModeDvd, 2048, 0, sectorsOf(iso) + 1, 0});
  const fs::path dvdMds = testenv::root() / "dvd.mds";
  fs::copy_file(iso, testenv::root() / "dvd.mdf");
  writeDescriptor(dvdMds, mds::Medium::DvdR, {1, mds::kModeDvd, 2048, 0, sectorsOf(iso), 0});
  // A track whose offset near 2^64 wraps a plain sum of offset and length.
  const fs::path wrapMds = testenv::root() / "wrap.mds";
  fs::copy_file(iso, testenv::root() / "wrap.mdf");
  // The offset is 2^64 - 2048 and the track is 16 * 2048 = 32768 bytes long, so a 64-bit sum comes
  // to 30720, which looks well inside the file. The check must not rely on that sum.
  writeDescriptor(wrapMds, mds::Medium::DvdR,
                  {1, mds::kModeDvd, 2048, 0, 16, ~std::uint64_t{0} - 2047});
  // An image cut short, random bytes, and a FIFO named as the image.
  const fs::path cut = testenv::root() / "cut.iso";
  fs::copy_file(iso, cut);
  // The volume descriptor near the start still states the full size, so the missing half can be
  // told before the burn.
  fs::resize_file(cut, fs::file_size(iso) / 2);
  const fs::path random = testenv::root() / "random.iso";
  {
    std::ofstream out(random, std::ios::binary);
    // The unsigned product wraps by definition, so the bytes are the same on every run although
    // they look random.
    for (int i = 0; i < 300000; ++i) out.put(static_cast<char>((i * 2654435761u) >> 13));
  }
  const fs::path fifo = testenv::root() / "fifo.iso";
  // A blocking open of a FIFO without a writer waits for one, so a burner that simply opened its
  // image would hang instead of answering.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto tiny = sim::Medium::blankDisc(2);
  // This capacity is far too small: big.bin alone fills 147 sectors of 2048 bytes.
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
      {"DVD image on a CD", sim::Medium::blankDisc(2), dvdMds, "E:", "burn Error:Disc\nCD-R"},
      {"image larger than the disc", tiny, iso, "E:", "burn Error:Disc\nCD-R"},
      // An image that cannot be burned as it stands: the job's reason.
      {"audio tracks", sim::Medium::blankDisc(2), audioMds, "E:", "burn Error:Source"},
      {"data file shorter than its track", sim::Medium::blankDisc(5), shortMds, "E:",
       "burn Error:Source"},
      {"track offset near 2^64", sim::Medium::blankDisc(5), wrapMds, "E:", "burn Error:Source"},
      {"image missing", sim::Medium::blankDisc(5), testenv::root() / "none.iso", "E:",
       "burn Error:Source"},
      {"image cut short", sim::Medium::blankDisc(5), cut, "E:", "burn Error:Source"},
      {"random bytes", sim::Medium::blankDisc(5), random, "E:", "burn Error:Source"},
      {"a FIFO", sim::Medium::blankDisc(5), fifo, "E:", "burn Error:Source"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The pointer leads into the case's own optional; null stands for an empty drive.
    auto world = toolharness::worldWith(c.medium ? &*c.medium : nullptr);
    std::string before;
    // The medium's whole description is kept as text, so a change to any field it records shows up
    // in the comparison after the run. Without a disc there is nothing for discIn() to read.
    if (c.medium) before = sim::formatMedium(discIn(world));
    const auto got = burnWith(c.image, "burn", c.target);
    std::vector<std::string> texts;
    for (const auto& r : got) texts.push_back(r.text());
    // The unfiltered list is compared, so even one Progress record before the refusal fails the
    // case.
    EXPECT_EQ(texts, std::vector<std::string>{c.expected});
    if (c.medium) {
      EXPECT_EQ(sim::formatMedium(discIn(world)), before);
    }
  }
  // A burning library that does not start still answers once.
  auto world = toolharness::worldWith(nullptr);
  // The fault is set in the world before the tool is started, and there is no disc, so the answer
  // must come from the library's start and not from the probe.
  ASSERT_TRUE(world.setFault("BurnLibraryStart", "1"));
  const auto got = burnWith(iso, "burn");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].text(), "burn Error:System\nThe burning library did not start");
}

TEST(Corvath, AnImageCutShortMidBurnEndsInError) {
  // The larger image gives the burn enough data to be still under way when the file is cut.
  const fs::path iso = makeIso("long.iso", 4000000);
  auto world = toolharness::slowBurnWorld(2, fs::file_size(iso));
  // The callback halves the source while the tool runs, after the checks made before the burn have
  // passed on the full file. Only the result is compared, since the error's info is not fixed
  // here.
  const auto last = toolharness::finalRecordAfter(
      "Corvath", args(iso, "burn"), [&] { fs::resize_file(iso, fs::file_size(iso) / 2); });
  ASSERT_TRUE(last);
  EXPECT_EQ(plat::resultText(*last), "Error");
}
