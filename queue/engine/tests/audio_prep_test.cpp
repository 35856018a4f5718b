// Audio jobs in the job engine against fake peers: the tracks decoded or
// copied off the main thread and checked, a job whose tracks a CD cannot
// carry ended before any disc moves, the audio burner started for both
// audio job types, and the job's temporaries gone with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "platform/core/tests/refusing_port.h"
#include "platform/core/text.h"
#include "queue/engine/job_engine.h"
#include "queue/engine/tests/fake_ports.h"
#include "queue/engine/tests/settle.h"
#include "queue/model/job_state_file.h"
#include "suite/job.h"
#include "suite/suite_folders.h"
#include "suite/wav_file.h"
#include "tests/support/audio_fixtures.h"
#include "tests/support/test_env.h"
#include "tests/support/wav_fixture.h"

using namespace kestrin;
using enginetest::settle;

namespace fs = std::filesystem;

namespace {

const std::string kRobot = "20240101000001";

std::string fileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A WAV file with a 36-byte "LIST" chunk (44 bytes with its header) in
// front of its format, as tagging programs write it.
fs::path taggedWav(const std::string& name, int seed) {
  const testenv::WavShape shape{.frames = 588 * 300, .seed = seed};  // 4 s
  const fs::path file = testenv::root() / name;
  testenv::writeRiff(file,
                     {testenv::riffChunk("LIST", std::string(36, 't')), testenv::formatChunk(shape),
                      testenv::riffChunk("data", testenv::samplePattern(shape))});
  return file;
}

class AudioJobs : public ::testing::Test {
 protected:
  void SetUp() override {
    testenv::qtApp();
    robot = queues.addAutoloaderQueue(kRobot, "Robot One", "Velmora DiscRobot");
    robot->szStyle = "Writer only";
    queues.addAutoloaderQueue(kHistoryName, kHistoryName, kHistoryName);
    auto& w = writers['E' - 'A'];
    plat::copyToField(w.szAutoloaderKey, kRobot);
    plat::copyToField(w.szDrive, "E: VELMORA SIM-DVDRW");
    plat::copyToField(w.szRegistryPath, "Writer1");
    w.bPresent = true;
    auto& f = writers['F' - 'A'];  // a second writer of the robot
    plat::copyToField(f.szAutoloaderKey, kRobot);
    plat::copyToField(f.szDrive, "F: VELMORA SIM-DVDRW");
    plat::copyToField(f.szRegistryPath, "Writer2");
    f.bPresent = true;
    engine = std::make_unique<JobEngine>(queues, writers, printers, ports);
  }

  // Writes the audio job file into the robot's queue folder and lists it.
  Job* addAudioJob(const jobfile::Job& content, jobfile::JobKind kind) {
    const fs::path jobFile = QueueFolder::ensure(kRobot) / "240101_120000.ovj";
    EXPECT_TRUE(jobfile::writeJob(jobFile, content, kind));
    JobRecord r;
    plat::copyToField(r.szJobTitle, "Album");
    plat::copyToField(r.szJobType, jobfile::jobTypeText(kind));
    plat::copyToField(r.szDiscType, "CD");
    r.bCD = true;
    r.nCopies = content.copies;
    r.setStatus(JobStatus::Waiting);
    plat::copyToField(r.szJobFile, jobFile.string());
    const auto state = JobStateFile::pathForJob(jobFile);
    EXPECT_TRUE(JobStateFile::write(state, r));
    Job* job = queues.addJob(*robot, r, state);
    serial = job->serial;
    return job;
  }
  Job* job() const { return queues.findJobBySerial(serial); }
  void answer(const std::string& device, const std::string& action, const std::string& result,
              const std::string& info = "") {
    engine->HandleAutoloaderReply(plat::makeNotify("Autoloader", device, action, result, info));
  }
  void start() {
    engine->jobQueued(*job());
    answer(kRobot, "Reserve", "OK");
  }
  int commands(const std::string& action) const {
    int n = 0;
    for (const auto& c : ports.robotCommands()) n += c.rfind(action + " ", 0) == 0;
    return n;
  }
  int loads() const { return commands("load"); }
  bool abortedInHistory() const {
    const auto& history = queues.history()->JobList;
    return history.size() == 1u && history.front()->rec.status() == JobStatus::Aborted;
  }
  // The "tmp~" copies in the robot's queue folder.
  static std::vector<fs::path> tempCopies() {
    std::vector<fs::path> copies;
    for (const auto& entry : fs::directory_iterator(QueueFolder::ensure(kRobot)))
      if (entry.path().filename().string().rfind("tmp~", 0) == 0) copies.push_back(entry.path());
    return copies;
  }
  std::vector<jobfile::Line> jobLines() const { return *jobfile::load(job()->rec.szJobFile); }

  QueueData queues;
  RobotQueue* robot = nullptr;
  frame::WriterSlots writers{};
  frame::PrinterSlots printers{};
  enginetest::FakePorts ports;
  std::unique_ptr<JobEngine> engine;
  std::uint64_t serial = 0;
};

// A track of CD audio (or of 48 kHz, which is decoded) whose silence is a
// hole in the file: hours of sound cost no disk space.
fs::path silence(const std::string& name, int seconds, std::uint32_t rate = 44100) {
  return testenv::sparseWav(
      testenv::root() / name,
      {.sampleRate = rate, .frames = static_cast<std::uint32_t>(seconds) * rate});
}

std::vector<fs::path> tempCopiesIn(const fs::path& folder) {
  std::vector<fs::path> copies;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().rfind("tmp~", 0) == 0) copies.push_back(entry.path());
  return copies;
}

}  // namespace

TEST(PrepareAudioJob, CopiesFilesWithLeadingChunksAndKeepsTheTrackTags) {
  const fs::path tagged1 = taggedWav("tagged one.wav", 1);
  const fs::path plain = testenv::makeWav(testenv::root() / "plain.wav", {.frames = 588 * 300});
  const fs::path tagged2 = taggedWav("tagged two.wav", 2);
  jobfile::Job content;
  content.audioTracks = {{tagged1.string(), "A", "One"},
                         {plain.string(), "B", "Two"},
                         {tagged2.string(), "C", "Three"}};
  const fs::path jobFile = testenv::root() / "job.ovj";
  ASSERT_TRUE(jobfile::writeJob(jobFile, content, jobfile::JobKind::BurnAudio));
  const std::string unprepared = fileBytes(jobFile);

  const AudioPreparation prep = PrepareAudioJob(jobFile, true, "20240101120000");
  EXPECT_EQ(prep.problem, "");
  EXPECT_EQ(prep.lines,
            (std::vector<std::string>{"Refomating audio track # 1", "Refomating audio track # 3"}));
  ASSERT_EQ(prep.copies.size(), 2u);
  EXPECT_EQ(prep.copies[0], testenv::root() / "tmp~1_20240101120000.wav");
  EXPECT_EQ(prep.copies[1], testenv::root() / "tmp~2_20240101120000.wav");
  const std::string before = fileBytes(tagged1), after = fileBytes(prep.copies[0]);
  EXPECT_EQ(after.size(), before.size() - 44);
  EXPECT_EQ(after.substr(12), before.substr(12 + 44));
  const auto layout = wav::readLayout(prep.copies[0]);
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->leadingBytes, 0u);
  EXPECT_EQ(testenv::soxSamples(prep.copies[0]), testenv::soxSamples(tagged1));

  // The preparation leaves the job file as it was: only the engine rewrites
  // it, while the job is still queued.
  EXPECT_EQ(fileBytes(jobFile), unprepared);
  std::string error;
  ASSERT_TRUE(SavePreparedJob(jobFile, prep, &error)) << error;
  const auto lines = *jobfile::load(jobFile);
  std::vector<std::string> paths;
  for (const auto& l : lines)
    if (l.key == "AUDIOPATH") paths.push_back(l.value);
  EXPECT_EQ(paths,
            (std::vector<std::string>{prep.copies[0].string() + "|A|One", plain.string() + "|B|Two",
                                      prep.copies[1].string() + "|C|Three"}));
  // Prepared once more (a restart), nothing is copied again.
  EXPECT_TRUE(PrepareAudioJob(jobFile, true, "20240101120001").copies.empty());
}

// A file padded with 256 MiB of zeros after its sound, copied for its
// leading chunk: the copy ends with the sound, its RIFF size its own.
TEST(PrepareAudioJob, ACopyEndsWithTheSoundAndLeavesThePaddingBehind) {
  const fs::path padded = taggedWav("padded.wav", 1);
  const std::string file = fileBytes(padded);
  testenv::withZeroTail(padded, std::uint64_t{256} << 20);
  const fs::path jobFile = testenv::root() / "job.ovj";
  ASSERT_TRUE(jobfile::save(jobFile, {{"JOBTYPE", "Burn Audio"}, {"AUDIOPATH", padded.string()}}));
  const AudioPreparation prep = PrepareAudioJob(jobFile, true, "x");
  ASSERT_EQ(prep.problem, "");
  ASSERT_EQ(prep.copies.size(), 1u);
  ASSERT_EQ(fs::file_size(prep.copies[0]), file.size() - 44);
  const std::string copy = fileBytes(prep.copies[0]);
  EXPECT_EQ(copy.substr(12), file.substr(12 + 44));
  const auto riffSize = static_cast<std::uint32_t>(static_cast<unsigned char>(copy[4])) |
                        static_cast<std::uint32_t>(static_cast<unsigned char>(copy[5])) << 8 |
                        static_cast<std::uint32_t>(static_cast<unsigned char>(copy[6])) << 16 |
                        static_cast<std::uint32_t>(static_cast<unsigned char>(copy[7])) << 24;
  EXPECT_EQ(riffSize, copy.size() - 8);
}

TEST(PrepareAudioJob, DecodesEveryTrackThatIsNoCdAudioAndKeepsItsTags) {
  const fs::path mp3 = testenv::mp3Cbr(testenv::root() / "song.mp3", testenv::Tone(4.5));
  const fs::path mono = testenv::pcmWav(testenv::root() / "mono.wav", testenv::Tone(4.5, 1));
  const fs::path wide =
      testenv::makeWav(testenv::root() / "wide.wav", {.sampleRate = 48000, .frames = 48000 * 4});
  const fs::path plain = testenv::makeWav(testenv::root() / "plain.wav", {.frames = 588 * 300});
  jobfile::Job content;
  content.audioTracks = {{mp3.string(), "A", "One"},
                         {plain.string(), "B", "Two"},
                         {mono.string(), "C", "Three"},
                         {wide.string(), "D", "Four"}};
  const fs::path jobFile = testenv::root() / "job.ovj";
  ASSERT_TRUE(jobfile::writeJob(jobFile, content, jobfile::JobKind::BurnAudio));
  const std::string unprepared = fileBytes(jobFile);

  const AudioPreparation prep = PrepareAudioJob(jobFile, true, "20240101120000");
  EXPECT_EQ(prep.problem, "");
  EXPECT_EQ(prep.lines,
            (std::vector<std::string>{"Decoding audio track # 1", "Decoding audio track # 3",
                                      "Decoding audio track # 4"}));
  ASSERT_EQ(prep.copies.size(), 3u);
  EXPECT_EQ(fileBytes(jobFile), unprepared);
  std::string error;
  ASSERT_TRUE(SavePreparedJob(jobFile, prep, &error)) << error;
  std::vector<std::string> paths;
  const auto lines = jobfile::load(jobFile);
  ASSERT_TRUE(lines);
  for (const auto& l : *lines)
    if (l.key == "AUDIOPATH") paths.push_back(l.value);
  EXPECT_EQ(paths, (std::vector<std::string>{
                       prep.copies[0].string() + "|A|One", plain.string() + "|B|Two",
                       prep.copies[1].string() + "|C|Three", prep.copies[2].string() + "|D|Four"}));
  for (const auto& copy : prep.copies) {
    const auto layout = wav::readLayout(copy);
    ASSERT_TRUE(layout) << copy;
    EXPECT_EQ(wav::cdAudioProblem(*layout), "") << copy;
  }
  EXPECT_TRUE(testenv::ffmpegCdSamples(prep.copies[0]) == testenv::ffmpegCdSamples(mp3));
  // Prepared once more (a restart), nothing is decoded again.
  EXPECT_TRUE(PrepareAudioJob(jobFile, true, "20240101120001").copies.empty());
}

TEST(PrepareAudioJob, NamesWhatAnAudioCdCannotCarryAndLeavesNoCopyBehind) {
  const fs::path good = testenv::mp3Cbr(testenv::root() / "good.mp3", testenv::Tone(4.5));
  testenv::WavShape unknown;
  unknown.formatTag = 0x1234;
  const fs::path odd = testenv::makeWav(testenv::root() / "odd.wav", unknown);
  const fs::path jobFile = testenv::root() / "job.ovj";
  ASSERT_TRUE(jobfile::save(jobFile, {{"JOBTYPE", "Burn Audio"},
                                      {"AUDIOPATH", good.string() + "|A|One"},
                                      {"AUDIOPATH", odd.string() + "|B|Two"}}));
  const AudioPreparation prep = PrepareAudioJob(jobFile, true, "x");
  EXPECT_EQ(prep.problem.rfind("track 2 (" + odd.string() + ") cannot be decoded: no decoder", 0),
            0u)
      << prep.problem;
  // Every track is known before anything is written: nothing was decoded.
  EXPECT_TRUE(prep.copies.empty());
  const auto lines = jobfile::load(jobFile);
  ASSERT_TRUE(lines);
  EXPECT_EQ(lines->at(1).value, good.string() + "|A|One") << "not rewritten";

  ASSERT_TRUE(jobfile::save(jobFile, {{"AUDIOPATH", "/music/a|b.wav|A|One"}}));
  EXPECT_NE(PrepareAudioJob(jobFile, true, "x").problem.find("holds '|'"), std::string::npos);
  EXPECT_NE(PrepareAudioJob(testenv::root() / "none.ovj", true, "x").problem.find("cannot be read"),
            std::string::npos);
  // A copy of an audio CD takes CD audio only: nothing is decoded for it.
  const fs::path wide =
      testenv::makeWav(testenv::root() / "wide.wav", {.sampleRate = 48000, .frames = 588});
  ASSERT_TRUE(jobfile::save(jobFile, {{"AUDIOPATH", wide.string()}}));
  EXPECT_NE(PrepareAudioJob(jobFile, false, "x").problem.find("48000 Hz"), std::string::npos);
}

TEST(PrepareAudioJob, NothingIsDecodedBeforeTheLengthsAndTheRoomAreKnown) {
  const fs::path jobFile = testenv::root() / "job.ovj";
  struct Case {
    const char* what;
    std::vector<fs::path> tracks;
    std::uint64_t freeBytes;
    std::string problem;  // a part of it
  } cases[] = {
      // 82 minutes of 48 kHz sound: refused by the lengths its header gives.
      {"over 80 minutes",
       {silence("a41.wav", 41 * 60, 48000), silence("b41.wav", 41 * 60, 48000)},
       std::uint64_t{1} << 40,
       "with their pauses; an audio CD holds at most 80:00"},
      {"a track under 4 seconds",
       {silence("c10.wav", 10, 48000), silence("d3.wav", 3, 48000)},
       std::uint64_t{1} << 40,
       "track 2 (" + (testenv::root() / "d3.wav").string() + "): it plays 3.0"},
      // Ten minutes decoded take about 101 MB beside the job file.
      {"no room for the copies",
       {silence("e600.wav", 600, 48000)},
       50ull << 20,
       "MB of disk space beside the job file, 50 MB are free"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<jobfile::Line> lines{{"JOBTYPE", "Burn Audio"}};
    for (const auto& t : c.tracks) lines.push_back({"AUDIOPATH", t.string() + "|A|T"});
    ASSERT_TRUE(jobfile::save(jobFile, lines));
    PreparationHooks hooks{{}, [&](const fs::path&) { return std::optional{c.freeBytes}; }};
    const AudioPreparation prep = PrepareAudioJob(jobFile, true, "x", hooks);
    EXPECT_NE(prep.problem.find(c.problem), std::string::npos) << prep.problem;
    EXPECT_TRUE(prep.copies.empty());
    EXPECT_EQ(prep.lines, std::vector<std::string>{}) << "no decode began";
    EXPECT_EQ(tempCopiesIn(testenv::root()), std::vector<fs::path>{});
  }
}

TEST(PrepareAudioJob, AStoppedDecodeEndsAtOnceAndLeavesNoCopy) {
  const fs::path jobFile = testenv::root() / "job.ovj";
  ASSERT_TRUE(jobfile::save(jobFile, {{"JOBTYPE", "Burn Audio"},
                                      {"AUDIOPATH", silence("wide.wav", 120, 48000).string()}}));
  int asked = 0;
  const AudioPreparation prep =
      PrepareAudioJob(jobFile, true, "x", {[&] { return ++asked < 3; }, {}});
  EXPECT_TRUE(prep.stopped);
  EXPECT_EQ(prep.problem, "its preparation was stopped");
  EXPECT_LT(asked, 10) << "stopped at once, not after two minutes of sound";
  EXPECT_EQ(tempCopiesIn(testenv::root()), std::vector<fs::path>{});
}

// Reading a track's length is stopped too: two hours of 48 kHz sound,
// whose packets the length is counted from, stop within a few blocks.
TEST(PrepareAudioJob, AStopReachesTheReadingOfTheTracks) {
  const fs::path jobFile = testenv::root() / "job.ovj";
  ASSERT_TRUE(jobfile::save(
      jobFile,
      {{"JOBTYPE", "Burn Audio"}, {"AUDIOPATH", silence("long.wav", 2 * 3600, 48000).string()}}));
  int asked = 0;
  const AudioPreparation prep =
      PrepareAudioJob(jobFile, true, "x", {[&] { return ++asked < 10; }, {}});
  EXPECT_TRUE(prep.stopped);
  EXPECT_EQ(prep.problem, "its preparation was stopped") << "not the length read to its end";
  EXPECT_EQ(prep.lines, std::vector<std::string>{}) << "no decode began";
}

TEST_F(AudioJobs, AJobWhoseTracksACdCannotCarryEndsBeforeADiscMoves) {
  // A track damaged after it was added: no decoder reads it any more.
  const fs::path damaged = testenv::root() / "damaged.mp3";
  std::ofstream(damaged) << std::string(5000, 'x');
  jobfile::Job content;
  content.copies = 2;
  content.audioTracks = {{damaged.string(), "A", "One"}};
  addAudioJob(content, jobfile::JobKind::BurnAudio);
  start();
  const auto aborted = [&] {
    if (job()) return job()->rec.status() == JobStatus::Aborted;
    const auto& history = queues.history()->JobList;
    return history.size() == 1u && history.front()->rec.status() == JobStatus::Aborted;
  };
  ASSERT_TRUE(settle(aborted));
  EXPECT_EQ(loads(), 0);
  EXPECT_TRUE(ports.userLogHas("track 1 (" + damaged.string() + ") cannot be decoded"));
}

TEST_F(AudioJobs, BurnAudioIsPreparedOffTheMainThreadThenBurnedBySundral) {
  const fs::path tagged = taggedWav("tagged.wav", 1);
  jobfile::Job content;
  content.copies = 1;
  content.cdText = true;
  content.audioArtist = "Band";
  content.audioTitle = "Album";
  content.audioTracks = {{tagged.string(), "A", "One"}};
  addAudioJob(content, jobfile::JobKind::BurnAudio);
  start();
  // A robot that settles while the tracks are prepared (a freed writer, a
  // reservation answered) loads no disc for the job before they are ready.
  engine->ProcessNextJob(kRobot);
  EXPECT_EQ(loads(), 0);
  ASSERT_TRUE(settle([&] { return loads() == 1; }));
  EXPECT_TRUE(ports.userLogHas("Refomating audio track # 1"));
  const std::string copy = jobLines().back().value;
  EXPECT_NE(copy.find("tmp~1_"), std::string::npos);

  answer("E:", "load", "OK");
  engine->OnDiscReady('E', true);
  ASSERT_TRUE(settle([&] { return ports.count(Tool::Testrel) == 1; }));
  engine->TestrelNotify(plat::makeNotify("Testrel", "E:", "CdRom0", "CD-R", "Blank\n702.83 MB"));
  ASSERT_TRUE(settle([&] { return ports.count(Tool::Sundral) == 1; }));
  const auto& sundral = ports.started.back();
  EXPECT_EQ(sundral.value("--source"), std::string(job()->rec.szJobFile));
  EXPECT_EQ(sundral.value("--target"), "E:");
  EXPECT_EQ(sundral.value("--action"), "burn");

  // The merge-field file and the copy go with the job; the user's file stays.
  const fs::path jobFile = job()->rec.szJobFile;
  std::string merge = jobFile.string();
  merge.replace(merge.size() - 3, 3, "txt");
  std::ofstream(merge) << "\"field\"\n";
  engine->HandleBurnerReply(plat::makeNotify("Sundral", "E:", "Burning", "OK", "Disc\nCD-R"));
  answer("E:", "unload", "OK");
  ASSERT_EQ(queues.history()->JobList.size(), 1u);
  EXPECT_EQ(queues.history()->JobList.front()->rec.status(), JobStatus::Finished);
  EXPECT_FALSE(fs::exists(copy.substr(0, copy.find('|'))));
  EXPECT_FALSE(fs::exists(merge));
  EXPECT_FALSE(fs::exists(jobFile));
  EXPECT_TRUE(fs::exists(tagged));
}

// The system refuses the preparation's thread beyond the retries: the
// tracks are prepared on the main thread instead, and the job goes on.
TEST_F(AudioJobs, TracksArePreparedWhenTheSystemRefusesTheThreadAndTheJobGoesOn) {
  jobfile::Job content;
  content.copies = 1;
  content.audioTracks = {{taggedWav("tagged.wav", 2).string(), "A", "One"}};
  addAudioJob(content, jobfile::JobKind::BurnAudio);
  {
    testenv::ShortStartLimit shortLimit;
    testenv::RefusingPort port(testenv::RefusingPort::What::Threads, 1 << 20);
    start();
  }
  ASSERT_TRUE(settle([&] { return loads() == 1; }));
  EXPECT_TRUE(ports.userLogHas("Refomating audio track # 1"));
  EXPECT_EQ(job()->rec.status(), JobStatus::Processing);
}

TEST_F(AudioJobs, AJobCanceledWhileItsTracksArePreparedNeverStartsAndLeavesNoCopy) {
  const fs::path tagged = taggedWav("tagged.wav", 2);
  jobfile::Job content;
  content.copies = 1;
  content.audioTracks = {{tagged.string(), "A", "One"}};
  addAudioJob(content, jobfile::JobKind::BurnAudio);
  start();
  const fs::path jobFile = job()->rec.szJobFile;
  // Canceled once the preparation has read the job and begun its copy; its
  // end waits for the event loop, which runs only after the cancel.
  ASSERT_TRUE(testenv::waitFor([&] { return !tempCopies().empty(); }, std::chrono::seconds(10)));
  ASSERT_TRUE(engine->CancelJob(*job()));
  ASSERT_TRUE(settle([&] { return queues.history()->JobList.size() == 1u; }));
  // The preparation comes back after the job ended (the job in the history
  // is a new entry: it was never preparing).
  ASSERT_TRUE(settle([&] {
    return std::ranges::any_of(ports.diag, [](const std::string& line) {
      return line.find("were ready after it ended") != std::string::npos;
    });
  }));
  ASSERT_TRUE(enginetest::settleIdle());
  EXPECT_EQ(loads(), 0);
  EXPECT_FALSE(ports.userLogHas("Start job"));
  EXPECT_EQ(tempCopies(), std::vector<fs::path>{});
  // A preparation that ends after the job's files went writes no job file anew.
  EXPECT_FALSE(fs::exists(jobFile));
  EXPECT_TRUE(fs::exists(tagged));
}

TEST_F(AudioJobs, AnAudioCdLongerThanTheBlankEndsAtItsFirstDiscWhichStaysUnburned) {
  // 79:59 fits the 80:00 of an audio CD, not the 79:57 an 80-minute CD-R
  // holds: the job ends at its first disc, and no other disc moves.
  jobfile::Job content;
  content.copies = 3;
  content.audioTracks = {{silence("long.wav", 79 * 60 + 59).string(), "A", "One"}};
  addAudioJob(content, jobfile::JobKind::BurnAudio);
  start();
  ASSERT_TRUE(settle([&] { return loads() == 1; }));
  ASSERT_TRUE(enginetest::settleIdle());
  EXPECT_EQ(loads(), 1) << "one disc until a blank was seen to hold the tracks";
  answer("E:", "load", "OK");
  engine->OnDiscReady('E', true);
  ASSERT_TRUE(settle([&] { return ports.count(Tool::Testrel) == 1; }));
  // The simulated 80-minute CD-R: 359,846 sectors.
  engine->TestrelNotify(plat::makeNotify("Testrel", "E:", "CdRom0", "CD-R", "Blank\n702.82 MB"));
  ASSERT_TRUE(settle([&] { return commands("reject") == 1; }));
  EXPECT_TRUE(ports.userLogHas("the tracks play 79:59 with their pauses; the blank holds 79:57"));
  answer("E:", "reject", "OK");
  ASSERT_TRUE(settle([&] { return abortedInHistory(); }));
  ASSERT_TRUE(enginetest::settleIdle());
  EXPECT_EQ(ports.count(Tool::Sundral), 0);
  EXPECT_EQ(loads(), 1);
  EXPECT_EQ(commands("reject"), 1);
}

TEST_F(AudioJobs, ABlankThatHoldsALongAudioCdBurnsItAndTheOtherWritersLoad) {
  jobfile::Job content;
  content.copies = 2;
  content.audioTracks = {{silence("long.wav", 79 * 60 + 59).string(), "A", "One"}};
  addAudioJob(content, jobfile::JobKind::BurnAudio);
  start();
  ASSERT_TRUE(settle([&] { return loads() == 1; }));
  answer("E:", "load", "OK");
  engine->OnDiscReady('E', true);
  ASSERT_TRUE(settle([&] { return ports.count(Tool::Testrel) == 1; }));
  // A 90-minute blank.
  engine->TestrelNotify(plat::makeNotify("Testrel", "E:", "CdRom0", "CD-R", "Blank\n791.02 MB"));
  ASSERT_TRUE(settle([&] { return ports.count(Tool::Sundral) == 1 && loads() == 2; }));
  EXPECT_EQ(ports.robotCommands().back(), "load F:");
  EXPECT_EQ(commands("reject"), 0);
}

TEST_F(AudioJobs, ACancelStopsADecodeUnderWay) {
  // Half an hour of 48 kHz sound: its decode runs long enough to be caught.
  jobfile::Job content;
  content.copies = 1;
  content.audioTracks = {{silence("wide.wav", 30 * 60, 48000).string(), "A", "One"}};
  addAudioJob(content, jobfile::JobKind::BurnAudio);
  start();
  ASSERT_TRUE(testenv::waitFor([&] { return !tempCopies().empty(); }, std::chrono::seconds(30)));
  ASSERT_TRUE(engine->CancelJob(*job()));
  // The decode stopped before it made a copy: the preparation itself left
  // nothing for the engine to remove.
  ASSERT_TRUE(settle([&] {
    return std::ranges::any_of(ports.diag, [](const std::string& line) {
      return line.find("were ready after it ended: 0 copies removed") != std::string::npos;
    });
  }));
  EXPECT_EQ(tempCopies(), std::vector<fs::path>{});
}

TEST_F(AudioJobs, TheEngineClosingStopsADecodeUnderWayAndLeavesNoCopy) {
  jobfile::Job content;
  content.copies = 1;
  content.audioTracks = {{silence("wide.wav", 30 * 60, 48000).string(), "A", "One"}};
  addAudioJob(content, jobfile::JobKind::BurnAudio);
  start();
  ASSERT_TRUE(testenv::waitFor([&] { return !tempCopies().empty(); }, std::chrono::seconds(30)));
  // The engine does not wait for the decode's end, and the part made goes.
  engine.reset();
  EXPECT_EQ(tempCopies(), std::vector<fs::path>{});
}

TEST_F(AudioJobs, ACopyAudioCdJobTakesItsGrabbedWavFilesWithIt) {
  const fs::path temp = suite::makeTempFolder();
  const fs::path one = testenv::makeWav(temp / "20240101_1.wav", {.frames = 588 * 300});
  const fs::path two = testenv::makeWav(temp / "20240101_2.wav", {.frames = 588 * 300});
  const fs::path mine = testenv::makeWav(testenv::root() / "mine.wav", {.frames = 588 * 300});
  jobfile::Job content;
  content.copies = 1;
  content.audioTracks = {{one.string(), "", ""}, {two.string(), "", ""}, {mine.string(), "", ""}};
  addAudioJob(content, jobfile::JobKind::CopyAudioCD);
  start();
  ASSERT_TRUE(settle([&] { return loads() == 1; }));
  answer("E:", "load", "OK");
  engine->OnDiscReady('E', true);
  ASSERT_TRUE(settle([&] { return ports.count(Tool::Testrel) == 1; }));
  engine->TestrelNotify(plat::makeNotify("Testrel", "E:", "CdRom0", "CD-R", "Blank\n702.83 MB"));
  ASSERT_TRUE(settle([&] { return ports.count(Tool::Sundral) == 1; }));
  engine->HandleBurnerReply(plat::makeNotify("Sundral", "E:", "Burning", "OK", "Disc\nCD-R"));
  answer("E:", "unload", "OK");
  ASSERT_EQ(queues.history()->JobList.size(), 1u);
  EXPECT_FALSE(fs::exists(one));
  EXPECT_FALSE(fs::exists(two));
  EXPECT_TRUE(fs::exists(mine));  // outside the suite's temporary folder
}

// A live playlist named ".mp3" (which FFmpeg would wait on for new segments
// for ever) ends its job at once with the reason, before any disc moves.
TEST_F(AudioJobs, ALivePlaylistNamedAsATrackEndsTheJobBeforeADiscMoves) {
  const fs::path playlist = testenv::root() / "live.mp3";
  testenv::writeBytes(playlist, "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10.0,\nsegment0.ts\n");
  jobfile::Job content;
  content.audioTracks = {{playlist.string(), "A", "One"}};
  addAudioJob(content, jobfile::JobKind::BurnAudio);
  start();
  ASSERT_TRUE(settle([&] {
    const auto& history = queues.history()->JobList;
    return history.size() == 1u && history.front()->rec.status() == JobStatus::Aborted;
  }));
  EXPECT_EQ(loads(), 0);
  EXPECT_TRUE(ports.userLogHas("track 1 (" + playlist.string() +
                               ") cannot be decoded: it is no MP3, WMA or WAV file"));
}

// The engine that ends while a track is decoded (the program closes) stops
// the decoding at once and leaves no copy behind.
TEST_F(AudioJobs, EndingTheEngineStopsThePreparationAndLeavesNoCopy) {
  // An hour of 48 kHz sound (a sparse file): long to decode.
  const fs::path hour = testenv::root() / "hour.wav";
  const std::uint32_t bytes = 3600u * 48000 * 4;
  const auto le32 = [](std::uint32_t v) {
    std::string out;
    for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i) & 0xFF);
    return out;
  };
  const std::string header = "RIFF" + le32(bytes + 36) + "WAVE" +
                             testenv::formatChunk({.sampleRate = 48000}) + "data" + le32(bytes);
  testenv::writeBytes(hour, header);
  fs::resize_file(hour, header.size() + bytes);
  jobfile::Job content;
  content.audioTracks = {{hour.string(), "A", "One"}};
  addAudioJob(content, jobfile::JobKind::BurnAudio);
  start();
  ASSERT_TRUE(testenv::waitFor([] { return !tempCopies().empty(); }, std::chrono::seconds(60)));
  engine.reset();
  EXPECT_TRUE(tempCopies().empty());
  EXPECT_EQ(loads(), 0);
}

// Through the preparation, a WAV file without a channel mask at 48 kHz
// becomes a CD track of exactly its length.
TEST(PrepareAudioJob, ResamplesATrackToItsExactLength) {
  const fs::path wide = testenv::pcmWav(testenv::root() / "wide.wav", testenv::Tone(5, 2, 48000));
  const fs::path jobFile = testenv::root() / "job.ovj";
  ASSERT_TRUE(jobfile::save(jobFile, {{"JOBTYPE", "Burn Audio"}, {"AUDIOPATH", wide.string()}}));
  const AudioPreparation prep = PrepareAudioJob(jobFile, true, "x");
  ASSERT_EQ(prep.problem, "");
  ASSERT_EQ(prep.copies.size(), 1u);
  const auto layout = wav::readLayout(prep.copies[0]);
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->dataBytes, 5u * 44100 * 4);
  EXPECT_EQ(layout->dataBytes, testenv::ffmpegCdSamples(wide).size());
}
