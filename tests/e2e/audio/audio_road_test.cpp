// The audio and copy job types with every program running: an audio CD
// burned from WAV files with artist and title, an audio CD copied from the
// WAV files Grevik grabbed, and a data disc copied from the image Grevik
// grabbed. Each job ends in the history with its copies, and the discs in
// the output bin are read back by Grevik and compared with the sources by
// sox, an outside reader.
#include "tests/e2e/audio/audio_road.h"

#include "tests/support/audio_fixtures.h"

using namespace queuee2e;

TEST_F(AudioRoad, BurnAudioOfTwoCopiesFromThreeWavFilesWithArtistAndTitle) {
  testenv::addBlankDiscs(*world_, 3, "cd-r");
  startPrograms();
  jobfile::Job job = fastJob("Audio Job", 2);
  job.cdText = true;
  job.audioArtist = "The Band";
  job.audioTitle = "First Album";
  job.audioTracks = {{waves_[0].string(), "Ann", "One"},
                     {waves_[1].string(), "Bob", "Two"},
                     {waves_[2].string(), "Cid", "Three"}};
  submitJob(job, jobfile::JobKind::BurnAudio, "240101_100000");
  ASSERT_TRUE(waitWhileClearingRejects([&] { return inHistory("Audio Job"); }))
      << "done: " << (stateOf("Audio Job") ? stateOf("Audio Job")->nDoneDiscs : -1);
  EXPECT_EQ(stateOf("Audio Job")->nDoneDiscs, 2);
  EXPECT_TRUE(rejected_.empty());
  EXPECT_EQ(world_->discCount(kInput), 1u);
  for (const auto& disc : world_->discsIn(kOutput)) {
    const sim::Medium m = *sim::readMedium(disc.folder);
    ASSERT_EQ(m.tracks.size(), 3u);
    EXPECT_EQ(m.tracks[1].start, m.tracks[0].end + 150);  // two seconds between tracks
    const sim::CdText text = sim::cdTextOf(m);
    EXPECT_EQ(text.artist, "The Band");
    EXPECT_EQ(text.tracks.at(1), (std::pair<std::string, std::string>{"Bob", "Two"}));
    const auto shown = testenv::run(testenv::program("velmora-sim"), {"show", disc.serial});
    EXPECT_NE(shown.out.find("Audio track 3: 00:04:00 long, pause before 00:02:00"),
              std::string::npos)
        << shown.out;
  }
  stopPrograms();
  expectAudioCopies(2, waves_);
}

// Tracks FFmpeg gives no channel layout (a WAV file without a channel
// mask, WMA) at rates other than the CD's: each burned track holds the
// sound of one resample of the whole file (as ffmpeg makes it), of exactly
// its length.
TEST_F(AudioRoad, BurnAudioResamplesTracksOfOtherRatesAsOneStream) {
  testenv::addBlankDiscs(*world_, 2, "cd-r");
  const fs::path sources[] = {
      testenv::pcmWav(testenv::root() / "plain48.wav", testenv::Tone(5, 2, 48000)),
      testenv::ffmpegTone(testenv::root() / "song32.wma", testenv::Tone(5, 2, 32000),
                          {"-c:a", "wmav2", "-b:a", "128k", "-f", "asf"})};
  std::vector<std::string> tracks;
  for (const fs::path& source : sources) {
    std::string samples = testenv::ffmpegCdSamples(source);
    ASSERT_FALSE(samples.empty()) << source;
    samples.resize((samples.size() + 2351) / 2352 * 2352, '\0');  // whole sectors
    tracks.push_back(std::move(samples));
  }
  startPrograms();
  jobfile::Job job = fastJob("Rates", 1);
  job.audioTracks = {{sources[0].string(), "", ""}, {sources[1].string(), "", ""}};
  submitJob(job, jobfile::JobKind::BurnAudio, "240101_100000");
  ASSERT_TRUE(waitWhileClearingRejects([&] { return inHistory("Rates"); }));
  EXPECT_EQ(stateOf("Rates")->nDoneDiscs, 1);
  EXPECT_TRUE(rejected_.empty());
  stopPrograms();
  expectAudioDiscs(1, tracks);
}

TEST_F(AudioRoad, AnAudioCdLongerThanTheEightyMinuteBlankEndsAtTheFirstDiscUnburned) {
  // 79:59 of silence, a hole in the file: an audio CD takes it (80:00 at
  // most), the simulated 80-minute CD-R (359,846 sectors, 79:57) does not.
  testenv::addBlankDiscs(*world_, 3, "cd-r");
  startPrograms();
  jobfile::Job job = fastJob("Long Audio", 3);
  const fs::path silence =
      testenv::sparseWav(testenv::root() / "long.wav", {.frames = (79u * 60 + 59) * 44100});
  job.audioTracks = {{silence.string(), "Ann", "Long"}};
  submitJob(job, jobfile::JobKind::BurnAudio, "240101_120000");
  // Aborted is final: the job is in the history by then.
  const auto aborted = [&] {
    const auto record = stateOf("Long Audio");
    return record && record->status() == kestrin::JobStatus::Aborted;
  };
  ASSERT_TRUE(waitWhileClearingRejects(aborted)) << dayLog("QueueUserLog.log");
  EXPECT_EQ(stateOf("Long Audio")->nDoneDiscs, 0);
  // One disc moved, and it left unburned; the robot's second writer took
  // none.
  ASSERT_TRUE(waitWhileClearingRejects([&] { return rejected_.size() == 1u; }, 30s));
  stopPrograms();
  clearReject();
  EXPECT_EQ(rejected_.size(), 1u);
  EXPECT_EQ(world_->discCount(kInput), 2u);
  EXPECT_EQ(world_->discCount(kOutput), 0u);
  const std::string log = dayLog("QueueUserLog.log");  // the queue manager's user log
  EXPECT_NE(log.find("Long Audio: the tracks play 79:59 with their pauses; the blank holds 79:57"),
            std::string::npos)
      << log;
}

TEST_F(AudioRoad, CopyAudioCdOfTwoCopiesFromTheWavFilesGrevikGrabbed) {
  // The master: an audio CD burned by Sundral, then grabbed by Grevik.
  testenv::putInWriter(*world_, sim::Medium::blankDisc(*sim::discTypeByName("cd-r")), 'E');
  std::vector<jobfile::Line> list;
  for (const auto& w : waves_) list.push_back({"AUDIOPATH", w.string()});
  ASSERT_TRUE(jobfile::save(testenv::root() / "master.audiocd", list));
  const auto burned =
      testenv::run(testenv::program("Sundral"),
                   {"--target", "E:", "--source", (testenv::root() / "master.audiocd").string()});
  ASSERT_EQ(burned.exitCode, 0);
  const fs::path temp = suite::makeTempFolder();
  const auto grabbed = grabE(temp / "20240101120000.iso");
  ASSERT_EQ(plat::resultText(grabbed), "OK");
  ASSERT_EQ(plat::infoText(grabbed), "Waves\n20240101120000");
  ASSERT_NO_FATAL_FAILURE(takeOutMaster());

  testenv::addBlankDiscs(*world_, 2, "cd-r");
  startPrograms();
  jobfile::Job job = fastJob("Copy Audio", 2);
  std::vector<fs::path> masters;
  for (int n = 1; n <= 3; ++n) {
    masters.push_back(temp / ("20240101120000_" + std::to_string(n) + ".wav"));
    job.audioTracks.push_back({masters.back().string(), "", ""});
  }
  // What the copies must hold: the master's samples (kept before the job
  // removes its WAV files).
  const fs::path kept = testenv::root() / "kept";
  fs::create_directories(kept);
  std::vector<fs::path> sources;
  for (const auto& m : masters) {
    sources.push_back(kept / m.filename());
    fs::copy_file(m, sources.back());
  }
  submitJob(job, jobfile::JobKind::CopyAudioCD, "240101_110000");
  ASSERT_TRUE(waitWhileClearingRejects([&] { return inHistory("Copy Audio"); }));
  EXPECT_EQ(stateOf("Copy Audio")->nDoneDiscs, 2);
  EXPECT_TRUE(rejected_.empty());
  // The job's WAV files go with it, right after its state file reached the
  // history.
  for (const auto& m : masters)
    EXPECT_TRUE(testenv::waitFor([&] { return !fs::exists(m); }, 10s))
        << "the job's WAV files go with it";
  stopPrograms();
  expectAudioCopies(2, sources);
  for (std::size_t i = 0; i < sources.size(); ++i)
    EXPECT_TRUE(paddedSamples(sources[i]) == paddedSamples(waves_[i]));
}

TEST_F(AudioRoad, CopyDiscOfTwoCopiesFromTheImageGrevikGrabbed) {
  if (!fs::exists(testenv::program("Corvath"))) GTEST_SKIP() << "the image burner is not built";
  // The master: a data disc holding an ISO image made by genisoimage.
  const fs::path iso = testenv::root() / "master.iso";
  ASSERT_EQ(testenv::run("/usr/bin/genisoimage", {"-quiet", "-J", "-r", "-V", "MASTER", "-o",
                                                  iso.string(), source_.string()})
                .exitCode,
            0);
  const std::string image = fileBytes(iso);
  sim::Medium master = sim::Medium::recordedDisc(*sim::discTypeByName("dvd-r"),
                                                 static_cast<std::uint32_t>(image.size() / 2048));
  testenv::putInWriter(*world_, master, 'E');
  std::ofstream(world_->topDisc(sim::Place::writer('E'))->folder / sim::trackFileName(1),
                std::ios::binary)
      << image;
  const fs::path grabbedImage = suite::makeTempFolder() / "240101120000.iso";
  const auto grabbed = grabE(grabbedImage);
  ASSERT_EQ(plat::resultText(grabbed), "OK") << plat::infoText(grabbed);
  ASSERT_TRUE(fileBytes(grabbedImage) == image);
  ASSERT_NO_FATAL_FAILURE(takeOutMaster());

  addDiscs(3);
  startPrograms();
  jobfile::Job job = fastJob("Copy Data", 2);
  job.disc = "DVD";
  job.label = "MASTER";
  job.imageFile = grabbedImage.string();
  submitJob(job, jobfile::JobKind::CopyDisc, "240101_120000");
  ASSERT_TRUE(waitWhileClearingRejects([&] { return endedWithItsFiles("Copy Data"); }));
  EXPECT_EQ(stateOf("Copy Data")->nDoneDiscs, 2);
  expectGoodCopies(2);
  for (const auto& disc : world_->discsIn(kOutput))
    EXPECT_TRUE(fileBytes(disc.folder / sim::trackFileName(1)) == image) << disc.serial;
  EXPECT_FALSE(fs::exists(grabbedImage)) << "the job's image goes with it";
}

// A Sundral killed mid-burn: the engine notices the tool's end without its
// final record at once, rejects that one disc, and the job goes on.
TEST_F(AudioRoad, ASundralKilledMidBurnCostsOneDiscAndTheJobStillEndsWithItsCopies) {
  // Slow burns: a whole disc takes 36 s at the tests' time scale, and the
  // blanks hold about eight times the forty seconds of sound, so every burn
  // writes for seconds: a burner is caught writing even on a loaded machine.
  auto robots = sim::defaultRobots();
  robots[0].durations.burnMs = 3600000;
  ASSERT_TRUE(sim::World::create(sim::worldFolder(), robots, true));
  world_ = *sim::World::open();
  const std::vector<fs::path> longWaves{testenv::soxTone(testenv::root() / "long1.wav", 20, 440),
                                        testenv::soxTone(testenv::root() / "long2.wav", 20, 550)};
  const int cdr = sim::discTypeByName("CD-R").value_or(0);
  ASSERT_EQ(world_->addDiscs(kInput, 4,
                             [&] {
                               auto m = sim::Medium::blankDisc(cdr);
                               m.capacity = 25000;  // sectors: 40 s of sound take 3,000
                               return m;
                             }),
            4);
  startPrograms();
  jobfile::Job job = fastJob("Killed Burn", 2);
  job.audioTracks = {{longWaves[0].string(), "A", "One"}, {longWaves[1].string(), "B", "Two"}};
  submitJob(job, jobfile::JobKind::BurnAudio, "240101_130000");
  ASSERT_GT(killBurnerWhileWriting("Sundral"), 0);
  ASSERT_TRUE(waitWhileClearingRejects([&] { return inHistory("Killed Burn"); }, 120s));
  EXPECT_EQ(stateOf("Killed Burn")->nDoneDiscs, 2);
  EXPECT_EQ(rejected_.size(), 1u);
  stopPrograms();
  expectAudioCopies(2, longWaves);
}

// The most memory the queue manager holds burning a short track: 400 MB,
// three times that under AddressSanitizer (its shadow and quarantine).
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kKestrinMemoryKb = 3 * 400 * 1024;
#else
constexpr std::size_t kKestrinMemoryKb = 400 * 1024;
#endif

// 13 s of sound followed by 256 MiB of zeros (a hole in the file): the queue
// manager reads the file by its chunks, never its padding, and burns the
// sound with little memory.
TEST_F(AudioRoad, AWavFilePaddedWithZerosAfterItsSoundBurnsItsSound) {
  testenv::addBlankDiscs(*world_, 2, "cd-r");
  const fs::path padded = testenv::withZeroTail(
      testenv::soxTone(testenv::root() / "padded.wav", 13, 440), std::uint64_t{256} << 20);
  startPrograms();
  jobfile::Job job = fastJob("Padded", 1);
  job.audioTracks = {{padded.string(), "Ann", "Padded"}};
  submitJob(job, jobfile::JobKind::BurnAudio, "240101_140000");
  ASSERT_TRUE(waitWhileClearingRejects([&] { return inHistory("Padded"); }))
      << dayLog("QueueUserLog.log");
  EXPECT_EQ(stateOf("Padded")->nDoneDiscs, 1);
  EXPECT_TRUE(rejected_.empty());
  EXPECT_LT(kestrin_.peakMemoryKb(), kKestrinMemoryKb);
  stopPrograms();
  expectAudioCopies(1, {padded});
}

// A track of 7 GiB: 1 GiB of ADPCM sound (six hours, whose length only its
// packets tell, so its probe reads them all), then 6 GiB of zeros, all a
// hole in the file. SIGTERM while the queue manager reads it ends the
// program within seconds, the job kept; started again, the queue manager
// ends the job with the reason before any disc moves.
TEST_F(AudioRoad, SigtermWhileATrackIsReadEndsTheQueueManagerAndNoDiscMovesAfter) {
  testenv::addBlankDiscs(*world_, 2, "cd-r");
  const fs::path huge = testenv::withZeroTail(
      testenv::sparseAdpcmWav(testenv::root() / "huge.wav", 1u << 30),
      std::uint64_t{6} << 30);
  startPrograms();
  jobfile::Job job = fastJob("Huge", 1);
  job.audioTracks = {{huge.string(), "Ann", "Huge"}};
  submitJob(job, jobfile::JobKind::BurnAudio, "240101_150000");
  ASSERT_TRUE(testenv::waitFor([&] { return kestrin_.holdsOpen(huge); }, 60s));
  ASSERT_EQ(::kill(kestrin_.pid(), SIGTERM), 0);
  EXPECT_EQ(kestrin_.wait(10s), std::optional<int>(0));

  startKestrin();
  const auto aborted = [&] {
    const auto record = stateOf("Huge");
    return record && record->status() == kestrin::JobStatus::Aborted;
  };
  ASSERT_TRUE(waitWhileClearingRejects(aborted, 120s)) << dayLog("QueueUserLog.log");
  EXPECT_NE(dayLog("QueueUserLog.log").find("its audio tracks cannot go on a CD"),
            std::string::npos);
  stopPrograms();
  EXPECT_EQ(world_->discCount(kInput), 2u);
  EXPECT_EQ(world_->discCount(kOutput), 0u);
  EXPECT_TRUE(rejected_.empty());
}
