// Testrel run as a process on simulated discs, answering a test mailbox.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "devices/burnlib/image/tests/fixture.h"
#include "platform/core/files.h"
#include "platform/core/text.h"
#include "tools/common/tests/tool_harness.h"

namespace fs = std::filesystem;

namespace {

// Builds a recorded or blank medium. A disc that is not blank counts as closed, and the session
// count is raised to the highest session among the tracks, so a track in session 2 makes a
// two-session disc. With no tracks the count from blankDisc stays.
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

// Positions are sectors and `end` is the first sector after the track: in the cases below track 1
// runs from 0 to 512 and track 2 starts at 512. Mode 0 is used for audio tracks and 1 for data.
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
  // Sectors hold 2048 bytes, so 512 of them make one MB. The blank CD-R gives 359'847 / 512 =
  // 702.83, and the recorded one 51'200 / 512 = 100.00. For a recorded disc the info starts with
  // the label, so a disc without one begins with an empty line.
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
    // A null medium stands for the empty drive of the last case.
    toolharness::worldWith(c.medium ? &*c.medium : nullptr);
    // The target is given in lower case although the record must say "E:", so each case also
    // checks that the tool upper-cases the letter.
    const auto got = toolharness::runTool(
        "Testrel", {"--caller", "TestCaller:1", "--target", "e:", "--action", "x"});
    // An assertion that stops the test, because got[0] below would read past the end of an empty
    // list.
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
  // The world is kept in a variable here because the second half sets a fault on it.
  auto world = toolharness::worldWith(nullptr);
  // C: is not an optical drive, so the answer is an error that says "Drive", unlike the "System"
  // error expected below when the library itself fails.
  auto got = toolharness::runTool("Testrel", {"--caller", "TestCaller:1", "--target", "C:"});
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(plat::resultText(got[0].record()), "Error");
  EXPECT_EQ(plat::infoText(got[0].record()), "Drive");

  toolharness::logDebug();
  // With this fault the library's start fails, though E: is a drive the tool can otherwise answer
  // for.
  ASSERT_TRUE(world.setFault("BurnLibraryStart", "1"));
  got = toolharness::runTool("Testrel", {"--caller", "TestCaller:1", "--target", "E:"});
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(plat::resultText(got[0].record()), "Error");
  EXPECT_EQ(plat::infoText(got[0].record()), "System\nThe burning library did not start");
  // The log names the burning library's start by its own name.
  EXPECT_NE(toolharness::dayLogText("Testrel.log").find("Pyrith_UpStartEx(PVOID) failed"),
            std::string::npos);

  // No caller: nothing is sent, the tool still ends normally.
  got = toolharness::runTool("Testrel", {"--target", "E:"});
  EXPECT_TRUE(got.empty());
}

// On a machine with real drives only (no simulated world), a file
// pseudo-drive named in drives.ini: blank, then holding a data image.
TEST(Testrel, ReportsTheFactsOfAFilePseudoDriveWithoutASimulatedWorld) {
  // The path must not exist when the tool runs. The last check of the test makes sure that no run
  // has created it either.
  const fs::path noWorld = testenv::root() / "no-world";
  fs::remove_all(noWorld);
  // Copied into a string before setenv, since the pointer getenv returns may no longer be valid
  // once the variable changes.
  const std::string saved = std::getenv("VELMORA_SIM") ? std::getenv("VELMORA_SIM") : "";
  ::setenv("VELMORA_SIM", noWorld.c_str(), 1);
  const fs::path folder = testenv::root() / "pseudo";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path drive = folder / "drive.iso";
  // The section name is the drive letter and the stdio: device is the file's path, so a probe of
  // S: reads drive.iso.
  ASSERT_TRUE(plat::atomicReplace(plat::configFolder() / "drives.ini",
                                  "[S]\nDevice=stdio:" + drive.string() + "\n"));
  // Uses EXPECT and returns an empty message when nothing came, because the ASSERT macros return
  // without a value and cannot stand in a function that returns one.
  auto probe = [] {
    auto got = toolharness::runTool("Testrel", {"--caller", "TestCaller:1", "--target", "s:"});
    EXPECT_EQ(got.size(), 1u);
    return got.empty() ? plat::NotifyMessage{} : got[0].record();
  };

  auto m = probe();
  EXPECT_EQ(plat::deviceText(m), "S:");
  EXPECT_EQ(plat::actionText(m), "CdRom0");  // the only optical drive
  EXPECT_EQ(plat::resultText(m), "DVD+RW");
  const std::string blank = plat::infoText(m);
  // rfind with position 0 only matches at the start of the text. The test stops here on a mismatch
  // because the next line skips the six characters of "Blank\n" to reach the number.
  ASSERT_EQ(blank.rfind("Blank\n", 0), 0u) << blank;
  const double freeMb = std::atof(blank.c_str() + 6);
  EXPECT_GT(freeMb, 0.0);
  // 2'295'104 sectors / 512 = 4482.625 MB, rounded up to two places. Only the range is checked,
  // not an exact figure.
  EXPECT_LE(freeMb, 4482.63);  // at most a single-layer DVD

  // A data image in the file: its label and used space.
  const fs::path src = folder / "src";
  fs::create_directories(src);
  std::ofstream(src / "a.txt") << std::string(100000, 'a');
  const auto image = imagetest::jolietImage(src, u"PSEUDO");
  ASSERT_TRUE(burn::image::writeImageFile(*image, drive).ok());
  // Each probe starts a new process, so the tool sees the image now in the file and not the blank
  // state of the first probe.
  m = probe();
  EXPECT_EQ(plat::resultText(m), "DVD+RW");
  EXPECT_EQ(plat::infoText(m),
            "PSEUDO\nUsed Space=" + plat::format("%.2f", image->size() / 1048576.0));

  // A label holding line breaks keeps the answer's lines whole: the used
  // space stays on the second line.
  const auto broken = imagetest::jolietImage(src, u"TWO\nLINES\r");
  ASSERT_TRUE(burn::image::writeImageFile(*broken, drive).ok());
  m = probe();
  EXPECT_EQ(plat::infoText(m),
            "TWO LINES\nUsed Space=" + plat::format("%.2f", broken->size() / 1048576.0));

  // Removes the S: entry again, so that later tests do not find the pseudo-drive.
  fs::remove(plat::configFolder() / "drives.ini");
  ::setenv("VELMORA_SIM", saved.c_str(), 1);
  EXPECT_FALSE(fs::exists(noWorld));
}

// In debug mode the tool waits for a key only when a terminal is attached: a
// caller's pipe that stays open does not keep it running.
TEST(Testrel, TheDebugPauseWaitsOnlyForATerminal) {
  toolharness::worldWith(nullptr);
  int input[2];
  // Close-on-exec keeps both pipe ends out of the tool. It gets only the copy made on descriptor
  // 0, as dup2 does not carry the flag over.
  ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
  const fs::path output = testenv::root() / "debug.out";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const std::string program = testenv::program("Testrel").string();
  std::vector<std::string> args = {program, "--target", "E:", "--mode", "debug"};
  // The pointers lead into the strings of `args`, which must therefore stay unchanged until the
  // spawn. The list has to end with a null pointer.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  // posix_spawn returns the error number itself and 0 on success, so the result is compared with
  // 0.
  ASSERT_EQ(::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(input[0]);  // the write end stays open: nothing comes, no end of input

  int status = 0;
  // WNOHANG makes waitpid return 0 while the tool still runs, so this polls for up to 30 seconds.
  // A match also reaps the process.
  const bool ended = testenv::waitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; },
                                      std::chrono::seconds(30));
  // A tool that hangs is killed and then reaped by a blocking wait. The pipe's write end is closed
  // only afterwards, so an end of input cannot be what let the tool finish.
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  ::close(input[1]);
  EXPECT_TRUE(ended) << "the tool waited for a key without a terminal";
  std::ifstream in(output);
  // The prompt must be printed even though the tool does not wait for the key.
  const std::string console(std::istreambuf_iterator<char>(in), {});
  EXPECT_NE(console.find("Press any key to exit ..."), std::string::npos) << console;
}
