// The audio-CD program end to end: Sorvik's windows offscreen in the test
// process, the robots manager, the queue manager, the audio burner and the
// disc grabber as programs on the simulated world. A CBR MP3, a VBR MP3
// titled "Café", a WMA and a mono WAV become a job of two copies (track 2
// retitled in the editor); each disc of the output bin holds every track as
// ffmpeg decodes it (the mono WAV unchanged on both channels) and the
// CD-Text as edited, and the queue manager's "tmp~" files are gone. A track
// damaged after it was added aborts the queue manager's job, naming it.
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "frame/wizard/tests/fake_peers.h"
#include "frontends/audio/sorvik/disc_compile_form.h"
#include "frontends/audio/sorvik/main_form.h"
#include "frontends/audio/wizard/audio_cd_wizard.h"
#include "suite/programs.h"
#include "tests/e2e/audio/audio_road.h"
#include "tests/support/audio_fixtures.h"
#include "frame/wizard/tests/click_when_ready.h"

using namespace queuee2e;

namespace {

// CD samples padded with silence to whole CD-DA sectors.
std::string padded(std::string samples) {
  samples.resize((samples.size() + 2351) / 2352 * 2352, '\0');
  return samples;
}

// A mono WAV's samples on both channels, unchanged.
std::string onBothChannels(const std::string& mono) {
  std::string stereo;
  stereo.reserve(mono.size() * 2);
  for (std::size_t i = 0; i + 1 < mono.size(); i += 2)
    stereo += mono.substr(i, 2) + mono.substr(i, 2);
  return stereo;
}

class SorvikRoad : public AudioRoad {
 protected:
  void SetUp() override {
    AudioRoad::SetUp();
    frontendtest::widgetApp();
    const fs::path music = testenv::root() / "music";
    fs::create_directories(music);
    tracks_ = {testenv::mp3Cbr(music / "cbr.mp3", testenv::Tone(4.5).tagged("Plain", "Ann")),
               testenv::mp3Vbr(music / "vbr.mp3", testenv::Tone(5).tagged("Café", "Bob")),
               testenv::wma(music / "song.wma", testenv::Tone(4.2).tagged("Windows", "Cid")),
               testenv::pcmWav(music / "mono.wav", testenv::Tone(4.5, 1))};
  }
  void TearDown() override {
    form_.reset();
    owner_.reset();
    AudioRoad::TearDown();
  }
  void openWizard() {
    owner_ = std::make_unique<sorvik::AudioCdWizard>(*suite::findApp("Sorvik"));
    std::string error;
    ASSERT_TRUE(owner_->start(&error)) << error;
    form_ = std::make_unique<sorvik::TfrmMain>(*owner_,
                                               wizard::loadWizardCaptions(owner_->texts(), true));
    form_->show();
  }
  void click(QPushButton* button) {
    ASSERT_TRUE(frontendtest::clickWhenReady(button, 30000));
  }
  // From the robot through the track list (the four tracks) to the
  // confirmation, two copies, the job titled `title`.
  void toConfirmation(const std::string& title) {
    click(form_->btnNext);
    sorvik::TfrmDiscCompile& list = *form_->frmDiscCompile;
    ASSERT_TRUE(frontendtest::pumpUntil([&] { return list.isVisible(); }));
    QStringList paths;
    for (const fs::path& t : tracks_) paths << QString::fromStdString(t.string());
    owner_->addFiles(paths);
    ASSERT_TRUE(frontendtest::pumpUntil([&] { return !owner_->adding(); }, 60000));
    ASSERT_EQ(owner_->tracks().count(), 4) << "notices: " << form_->openNotices().size();
    EXPECT_EQ(owner_->tracks().at(1).title, QStringLiteral("Café"));
    click(list.btnNext);
    form_->cseCopies->setValue(2);
    click(form_->btnNext);
    ASSERT_EQ(owner_->step(), 2);
    owner_->setJobTitle(QString::fromStdString(title));
  }
  bool processed() {
    bool closed = false;
    QObject::connect(owner_.get(), &wizard::WizardOwner::closed, [&] { closed = true; });
    QTest::mouseClick(form_->btnProcess, Qt::LeftButton);
    return frontendtest::pumpUntil([&] { return closed; }, 60000);
  }
  std::vector<fs::path> tmpFiles() const {
    std::vector<fs::path> left;
    for (const auto& e : fs::directory_iterator(kestrin::QueueFolder::forRobot(robotId_)))
      if (e.path().filename().string().rfind("tmp~", 0) == 0) left.push_back(e.path());
    return left;
  }

  std::vector<fs::path> tracks_;
  std::unique_ptr<sorvik::AudioCdWizard> owner_;
  std::unique_ptr<sorvik::TfrmMain> form_;
};

}  // namespace

TEST_F(SorvikRoad, FourKindsOfTrackBurnedAsDecodedWithTheEditedCdText) {
  testenv::addBlankDiscs(*world_, 3, "cd-r");
  startHarnel();
  startKestrin();
  openWizard();
  toConfirmation("Sorvik Road");
  owner_->editTrack(1, QStringLiteral("Bob"), QStringLiteral("Crème brûlée"));
  ASSERT_TRUE(processed()) << "notices open: " << form_->openNotices().size();

  ASSERT_TRUE(waitWhileClearingRejects([&] { return endedWithItsFiles("Sorvik Road"); }, 180s))
      << "done: " << (stateOf("Sorvik Road") ? stateOf("Sorvik Road")->nDoneDiscs : -1);
  EXPECT_EQ(stateOf("Sorvik Road")->nDoneDiscs, 2);
  EXPECT_TRUE(rejected_.empty());
  EXPECT_TRUE(tmpFiles().empty());
  waitWhileClearingRejects([&] { return world_->discCount(kOutput) >= 2; }, 20s);
  for (const auto& disc : world_->discsIn(kOutput)) {
    const sim::CdText text = sim::cdTextOf(*sim::readMedium(disc.folder));
    ASSERT_EQ(text.tracks.size(), 4u);
    EXPECT_EQ(text.tracks[0], (std::pair<std::string, std::string>{"Ann", "Plain"}));
    EXPECT_EQ(text.tracks[1], (std::pair<std::string, std::string>{"Bob", "Crème brûlée"}));
  }
  stopPrograms();
  expectAudioDiscs(2, {padded(testenv::ffmpegCdSamples(tracks_[0])),
                       padded(testenv::ffmpegCdSamples(tracks_[1])),
                       padded(testenv::ffmpegCdSamples(tracks_[2])),
                       padded(onBothChannels(testenv::ffmpegRawSamples(tracks_[3])))});
}

TEST_F(SorvikRoad, ATrackDamagedAfterItWasAddedAbortsTheJobNamingIt) {
  testenv::addBlankDiscs(*world_, 2, "cd-r");
  startHarnel();
  startKestrin();
  openWizard();
  toConfirmation("Damaged Road");
  std::ofstream(tracks_[2], std::ios::binary | std::ios::trunc) << std::string(4096, '\x5A');
  ASSERT_TRUE(processed());
  ASSERT_TRUE(testenv::waitFor(
      [&] {
        const auto state = stateOf("Damaged Road");
        return state && state->status() == kestrin::JobStatus::Aborted;
      },
      90s));
  // The user's log names the track (written just after the job's state).
  EXPECT_TRUE(testenv::waitFor(
      [&] { return dayLog("QueueUserLog.log").find("song.wma") != std::string::npos; }, 30s));
  EXPECT_TRUE(tmpFiles().empty());
  EXPECT_EQ(world_->discCount(kOutput), 0u);
}
