// The audio road's fixture: the queue road with the audio tools' paths
// recorded, three WAV tones, and the discs of the output bin read back by
// Grevik from writer E.
#pragma once

#include <fstream>

#include "devices/sim/audio_disc.h"
#include "suite/job.h"
#include "suite/suite_folders.h"
#include "suite/wav_file.h"
#include "tests/e2e/queue/queue_fixture.h"
#include "tests/support/disc_fixtures.h"
#include "tests/support/wav_fixture.h"

namespace queuee2e {

using testenv::fileBytes;

// The samples of a WAV file as sox reads them, padded with silence to whole
// CD-DA sectors as an audio CD holds them.
inline std::string paddedSamples(const fs::path& wav) {
  std::string samples = testenv::soxSamples(wav);
  samples.resize((samples.size() + 2351) / 2352 * 2352, '\0');
  return samples;
}

class AudioRoad : public QueueRoad {
 protected:
  void SetUp() override {
    QueueRoad::SetUp();
    // The tools record their paths at a start without arguments, as the
    // launcher's installation run does.
    for (const char* tool : {"Sundral", "Grevik", "Corvath"}) {
      if (fs::exists(testenv::program(tool))) testenv::run(testenv::program(tool), {}, 30s);
    }
    waves_ = {testenv::soxTone(testenv::root() / "one.wav", 4.5, 440),
              testenv::soxTone(testenv::root() / "two.wav", 5.25, 660),
              testenv::soxTone(testenv::root() / "three.wav", 4.0, 880)};
  }

  // Starts the robots manager, then the queue manager.
  void startPrograms() {
    startHarnel();
    startKestrin();
  }
  // A job titled `title` of `copies` copies at the highest speed.
  static jobfile::Job fastJob(const std::string& title, int copies) {
    jobfile::Job job;
    job.jobTitle = title;
    job.copies = copies;
    job.speed = "MAX";
    return job;
  }
  // The master grabbed from writer E: put on the reject pile, and the pile
  // cleared and forgotten, so that it counts no disc of the job.
  void takeOutMaster() {
    ASSERT_EQ(world_->move(sim::Place::writer('E'), testenv::kReject), sim::MoveResult::Ok);
    clearReject();
    rejected_.clear();
  }

  // Ends the queue manager and the robots manager, so nothing watches or
  // moves the discs the test reads back.
  void stopPrograms() {
    kestrin_.stop();
    harnel_.stop([] {
      plat::mailbox::send(suite::kRobotManagerCaption, 0, std::string("--action shutdown") + '\0');
    });
  }

  // Writes a job into the robot's queue folder and hands it to Kestrin.
  fs::path submitJob(const jobfile::Job& job, jobfile::JobKind kind, const std::string& name) {
    const fs::path file = kestrin::QueueFolder::ensure(robotId_) / (name + ".ovj");
    std::string error;
    EXPECT_TRUE(jobfile::writeJob(file, job, kind, &error)) << error;
    command({"--SOURCE", file.string()});
    return file;
  }

  // Grabs the disc in writer E with Grevik into `source`; the final record.
  plat::NotifyMessage grabE(const fs::path& source) {
    testenv::Listener caller("AudioRoad:1");
    testenv::RunningProgram grevik(
        "Grevik", {"--caller", "AudioRoad:1", "--target", "E:", "--source", source.string()});
    const auto last = caller.nextRecord(
        [](const plat::NotifyMessage& m) { return plat::resultText(m) != "Progress"; }, 60s);
    EXPECT_TRUE(grevik.wait(60s).has_value());
    EXPECT_TRUE(last);
    return last.value_or(plat::NotifyMessage{});
  }

  // Every disc of the output bin, read back by Grevik from writer E into WAV
  // files, holds the samples of `sources` (the robot's programs are done).
  void expectAudioCopies(std::size_t copies, const std::vector<fs::path>& sources) {
    std::vector<std::string> tracks;
    for (const fs::path& source : sources) tracks.push_back(paddedSamples(source));
    expectAudioDiscs(copies, tracks);
  }
  // Every disc of the output bin holds exactly `tracks` (CD samples padded
  // to whole sectors), as Grevik grabs them from writer E.
  void expectAudioDiscs(std::size_t copies, const std::vector<std::string>& tracks) {
    const auto discs = world_->discsIn(kOutput);
    ASSERT_EQ(discs.size(), copies);
    for (const auto& disc : discs) {
      SCOPED_TRACE(disc.serial);
      ASSERT_EQ(world_->move(kOutput, sim::Place::writer('E')), sim::MoveResult::Ok);
      ASSERT_TRUE(world_->setTrayOpen('E', false));  // the robot's last unload left it open
      const auto answer = grabE(testenv::root() / ("check_" + disc.serial + ".iso"));
      ASSERT_EQ(plat::resultText(answer), "OK") << plat::infoText(answer);
      const std::string base = plat::infoText(answer).substr(6);
      for (std::size_t n = 1; n <= tracks.size(); ++n) {
        const fs::path grabbed =
            suite::suiteFolders().temp / (base + "_" + std::to_string(n) + ".wav");
        EXPECT_TRUE(testenv::soxSamples(grabbed) == tracks[n - 1]) << "track " << n;
      }
      EXPECT_FALSE(fs::exists(suite::suiteFolders().temp /
                              (base + "_" + std::to_string(tracks.size() + 1) + ".wav")));
      ASSERT_EQ(world_->move(sim::Place::writer('E'), testenv::kReject), sim::MoveResult::Ok);
    }
  }

  std::vector<fs::path> waves_;
};

}  // namespace queuee2e
