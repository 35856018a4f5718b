// The disc-copy wizard in its windows, offscreen, on fake peers and a
// simulated world with a drive G: outside the robot: the master read as its
// drive is chosen (an empty drive ejected and watched, a blank one ejected,
// an error never taken for a disc), the master read by the disc grabber into
// the place with room, the "Copy Disc" and "Copy Audio CD" jobs written with
// what the grabber wrote, and the faults: a grab that fails or names no
// image, a job that cannot be written, no room.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <unistd.h>

#include <fstream>
#include <memory>

#include "frontends/common/job_handover.h"
#include "frontends/common/tests/wizard_fixture.h"
#include "frontends/image/morvet/disc_copy_wizard.h"
#include "frontends/image/morvet/main_form.h"
#include "suite/jobfile.h"
#include "suite/programs.h"
#include "suite/suite_folders.h"
#include "tests/support/sim_world.h"
#include "tests/support/test_env.h"

namespace {

using namespace frontendtest;
namespace fs = std::filesystem;
using morvet::kStepBurnSettings;
using morvet::kStepConfirm;
using morvet::kStepSource;

class MorvetWizard : public WizardFixture<morvet::DiscCopyWizard, morvet::TfrmMain> {
 public:
  void SetUp() override {
    widgetApp();
    world = testenv::freshWorld("G");
    publishRobot();
    makeOwner("Morvet");
    peers->onTool = [this](const plat::ProgramStart& start, std::function<void(int)> onExit) {
      tools.push_back(start);
      exits.push_back(std::move(onExit));
      plat::StartResult result;
      result.started = true;
      return result;
    };
    startAndShow();
  }

  int started(const std::string& tool) const {
    int n = 0;
    for (const auto& start : tools) n += start.program.filename() == tool;
    return n;
  }
  void testrel(const std::string& result, const std::string& info) {
    peers->post(plat::makeNotify("Testrel", "G: VELMORA SIM-DVDROM", "", result, info));
    ASSERT_TRUE(pumpUntil([&] { return !owner->source().reading; }));
  }
  void grevik(const std::string& result, const std::string& info) {
    peers->post(plat::makeNotify("Grevik", "G:", "", result, info));
  }
  // To the source step: drive G: is listed and read at once.
  void toSource() {
    ASSERT_TRUE(pumpUntil([this] { return form->btnNext->isEnabled(); }));
    QTest::mouseClick(form->btnNext, Qt::LeftButton);
    ASSERT_EQ(owner->step(), kStepSource);
    ASSERT_EQ(owner->source().drives, QStringList{"G: VELMORA SIM-DVDROM"});
    ASSERT_EQ(started("Testrel"), 1);
    EXPECT_EQ(argument(tools.back(), "--target"), "G: VELMORA SIM-DVDROM");
  }
  void toConfirmation(const std::string& type = "DVD+R DL",
                      const std::string& info = "MASTER\nUsed Space=4300.50") {
    toSource();
    testrel(type, info);
    ASSERT_TRUE(form->btnNext->isEnabled());
    QTest::mouseClick(form->btnNext, Qt::LeftButton);
    ASSERT_EQ(owner->step(), kStepBurnSettings);
    QTest::mouseClick(form->btnNext, Qt::LeftButton);
    ASSERT_EQ(owner->step(), kStepConfirm);
  }
  // Process: the grabber is started with a new image path; its path.
  fs::path processToGrab() {
    QTest::mouseClick(form->btnProcess, Qt::LeftButton);
    EXPECT_TRUE(pumpUntil([&] { return started("Grevik") == 1; }));
    EXPECT_TRUE(owner->grabbing());
    EXPECT_FALSE(form->btnProcess->isEnabled());
    return tools.empty() ? fs::path() : fs::path(argument(tools.back(), "--source"));
  }
  // The queue manager takes the job; its lines once the wizard closed.
  std::vector<jobfile::Line> queued() {
    bool closed = false;
    QObject::connect(owner.get(), &wizard::WizardOwner::closed, [&] { closed = true; });
    EXPECT_TRUE(pumpUntil([&] { return closed; })) << noticeText().toStdString();
    return jobOf(job);
  }

  std::optional<sim::World> world;
  std::vector<plat::ProgramStart> tools;
  std::vector<std::function<void(int)>> exits;
};

// Testrel's answers: only a recorded master enables Next; its used space
// shows and sizes its image, whatever an older disc measured.
TEST_F(MorvetWizard, TheMastersAnswerDecidesNext) {
  toSource();
  struct Case {
    const char* result;
    const char* info;
    const char* type;
    const char* title;
    const char* size;
    bool next;
    std::uint64_t sizeMb;
  };
  for (const Case& c :
       {Case{"DVD-ROM", "HOLIDAY\nUsed Space=650.25", "DVD-ROM", "HOLIDAY", "650 MB", true, 651},
        Case{"CD-ROM", "\nUsed Space=12.34\nAudio track", "CD-ROM", "", "12.34 MB", true, 13},
        Case{"Error", "Drive", "Error", "Drive", "", false, 0},
        Case{"DVD-ROM", "Drive\nUsed Space=300.00", "DVD-ROM", "Drive", "300 MB", true, 300},
        Case{"Error", "System", "Error", "System", "", false, 0}}) {
    SCOPED_TRACE(c.info);
    owner->chooseSourceDrive(0);
    testrel(c.result, c.info);
    EXPECT_EQ(form->txtDiscType->text(), c.type);
    EXPECT_EQ(form->txtDiscTitle->text(), c.title);
    EXPECT_EQ(form->txtSize->text(), c.size);
    EXPECT_EQ(form->btnNext->isEnabled(), c.next);
    EXPECT_EQ(owner->discSizeMb(), c.sizeMb);
  }
  // An answer for another drive, or one nobody waits for, changes nothing.
  peers->post(plat::makeNotify("Testrel", "E:", "", "Empty", ""));
  ASSERT_TRUE(settle());
  EXPECT_EQ(form->txtDiscType->text(), "Error");
}

// An empty drive opens its tray and is watched: the disc put in is read. A
// blank master goes out too, its texts kept when the tray empties.
TEST_F(MorvetWizard, AnEmptyDriveIsEjectedAndWatchedABlankOneEjected) {
  toSource();
  testrel("Empty", "");
  ASSERT_TRUE(pumpUntil([&] { return world->trayOpen('G'); }));
  EXPECT_FALSE(form->btnNext->isEnabled());
  EXPECT_FALSE(owner->frame().driveWatch.ignores('G'));
  EXPECT_TRUE(owner->frame().driveWatch.ignores('E'));
  testenv::addBlankDiscs(*world, 1);
  ASSERT_EQ(world->move(testenv::kInputBin, sim::Place::writer('G')), sim::MoveResult::Ok);
  ASSERT_TRUE(world->setTrayOpen('G', false));
  ASSERT_TRUE(pumpUntil([&] { return started("Testrel") == 2; }, 20000));

  testrel("DVD-R", "Blank\n4482.00 MB");
  EXPECT_EQ(form->txtDiscTitle->text(), "Blank");
  EXPECT_FALSE(form->btnNext->isEnabled());
  ASSERT_TRUE(pumpUntil([&] { return world->trayOpen('G'); }));
  ASSERT_TRUE(pumpUntil([&] { return !owner->frame().driveWatch.ignores('G'); }));
  EXPECT_EQ(form->txtDiscTitle->text(), "Blank");
}

TEST_F(MorvetWizard, ADataMasterIsReadThenQueuedAsCopyDisc) {
  toConfirmation();
  EXPECT_EQ(form->txtConfirmType->text(), "DVD DL");
  EXPECT_EQ(form->txtConfirmTitle->text(), "MASTER");
  const fs::path image = processToGrab();
  EXPECT_EQ(image.parent_path(), suite::suiteFolders().temp);
  EXPECT_EQ(image.extension(), ".iso");
  EXPECT_FALSE(owner->requestClose());  // never while the master is read
  grevik("Progress", "40");
  ASSERT_TRUE(pumpUntil([&] { return form->pgbImage->value() == 40; }));
  // The grabber wrote a media descriptor under the name: that one is queued.
  const fs::path mds = fs::path(image).replace_extension(".mds");
  std::ofstream(mds) << "descriptor";
  std::ofstream(fs::path(image).replace_extension(".mdf")) << "data";
  queueManagerTakesJobs();
  grevik("OK", mds.string());
  const auto lines = queued();
  EXPECT_EQ(valuesOf(lines, "JOBTYPE"), std::vector<std::string>{"Copy Disc"});
  EXPECT_EQ(valuesOf(lines, "DISC"), std::vector<std::string>{"DVD DL"});
  EXPECT_EQ(valuesOf(lines, "LABEL"), std::vector<std::string>{"MASTER"});
  EXPECT_EQ(valuesOf(lines, "IMAGEFILE"), std::vector<std::string>{mds.string()});
  EXPECT_EQ(job.parent_path().filename(), kRobotId);
  owner.reset();
  EXPECT_TRUE(fs::exists(mds));  // the queue manager's now
}

TEST_F(MorvetWizard, AnAudioMasterIsQueuedAsCopyAudioCDWithItsWaves) {
  toConfirmation("CD-ROM", "\nUsed Space=40.00\nAudio track");
  owner->burnOptions().setVerifyOffered(false);
  frontends::JobSettings& s = const_cast<frontends::JobSettings&>(owner->settings());
  s.options.erase = true;
  s.options.emulate = true;
  processToGrab();
  const fs::path temp = suite::makeTempFolder();
  for (int n : {1, 2, 3}) std::ofstream(temp / ("cd_" + std::to_string(n) + ".wav")) << "wave";
  std::ofstream(temp / "cd_5.wav") << "after a gap";
  queueManagerTakesJobs();
  grevik("OK", "Waves\ncd");
  const auto lines = queued();
  EXPECT_EQ(valuesOf(lines, "JOBTYPE"), std::vector<std::string>{"Copy Audio CD"});
  EXPECT_EQ(valuesOf(lines, "AUDIOPATH"),
            (std::vector<std::string>{(temp / "cd_1.wav").string(), (temp / "cd_2.wav").string(),
                                      (temp / "cd_3.wav").string()}));
  EXPECT_EQ(valuesOf(lines, "OPTION"), std::vector<std::string>{"AUTOERASE"});
  for (const char* key : {"DISC", "LABEL", "IMAGEFILE"}) EXPECT_TRUE(valuesOf(lines, key).empty());
}

// Grab faults: an error asks whether to try another disc (Yes: the source
// step again, No: the end); an image the grabber never wrote is no image;
// a grabber that ends without an answer is a failed grab. Nothing is queued
// and what was read goes.
TEST_F(MorvetWizard, AFailedGrabAsksAndQueuesNothing) {
  toConfirmation();
  fs::path image = processToGrab();
  std::ofstream(image) << "part of a disc";
  grevik("Error", "Drive");
  ASSERT_TRUE(pumpUntil([&] { return !form->openNotices().isEmpty(); }));
  EXPECT_TRUE(noticeText().contains("Failed to grab the disc")) << noticeText().toStdString();
  EXPECT_FALSE(fs::exists(image));
  form->openNotices().back()->button(QMessageBox::Yes)->click();
  ASSERT_TRUE(pumpUntil([&] { return owner->step() == kStepSource; }));
  EXPECT_EQ(owner->source().index, -1);
  EXPECT_FALSE(form->btnNext->isEnabled());

  owner->chooseSourceDrive(0);
  testrel("DVD-ROM", "MASTER\nUsed Space=200.00");
  QTest::mouseClick(form->btnNext, Qt::LeftButton);
  QTest::mouseClick(form->btnNext, Qt::LeftButton);
  tools.clear();
  image = processToGrab();
  grevik("OK", image.string());  // no such file
  ASSERT_TRUE(pumpUntil([&] { return !form->openNotices().isEmpty(); }));
  EXPECT_TRUE(noticeText().contains("Failed to grab the disc"));
  form->openNotices().back()->button(QMessageBox::Yes)->click();
  ASSERT_TRUE(pumpUntil([&] { return owner->step() == kStepSource; }));

  owner->chooseSourceDrive(0);
  testrel("DVD-ROM", "MASTER\nUsed Space=200.00");
  QTest::mouseClick(form->btnNext, Qt::LeftButton);
  QTest::mouseClick(form->btnNext, Qt::LeftButton);
  tools.clear();
  processToGrab();
  exits.back()(9);  // killed, no answer
  ASSERT_TRUE(pumpUntil([&] { return !form->openNotices().isEmpty(); }));
  bool closed = false;
  QObject::connect(owner.get(), &wizard::WizardOwner::closed, [&] { closed = true; });
  peers->post(plat::makeNotify("Grevik", "G:", "", "Error", "Multi-Session not supported"));
  ASSERT_TRUE(settle());
  EXPECT_EQ(form->openNotices().size(), 1);  // a late answer asks nothing more
  form->openNotices().back()->button(QMessageBox::No)->click();
  ASSERT_TRUE(pumpUntil([&] { return closed; }));
  EXPECT_EQ(peers->count(kFakeKestrin, "--CALLER", "ZR_Morvet:"), 0);
}

TEST_F(MorvetWizard, MultiSessionIsToldAsSuch) {
  toConfirmation();
  processToGrab();
  grevik("Error", "Multi-Session not supported");
  ASSERT_TRUE(pumpUntil([&] { return !form->openNotices().isEmpty(); }));
  EXPECT_TRUE(noticeText().contains("MultiSession not supported")) << noticeText().toStdString();
}

// A job that cannot be written is shown, the wizard stays with the master
// read: Process again queues it without a second read; what was never
// queued goes when the program ends.
TEST_F(MorvetWizard, AJobThatCannotBeWrittenIsShownAndTheReadImageKept) {
  toConfirmation();
  const fs::path queue = suite::suiteFolders().queue / kRobotId;
  fs::remove_all(queue);
  std::ofstream(queue) << "in the way";
  const fs::path image = processToGrab();
  std::ofstream(image) << "the master";
  grevik("OK", image.string());
  ASSERT_TRUE(pumpUntil([&] { return !form->openNotices().isEmpty(); }));
  EXPECT_TRUE(noticeText().contains("The job cannot be written")) << noticeText().toStdString();
  EXPECT_EQ(owner->step(), kStepConfirm);
  ASSERT_TRUE(pumpUntil([&] { return form->btnProcess->isEnabled(); }));
  EXPECT_EQ(peers->count(kFakeKestrin, "--CALLER", "ZR_Morvet:"), 0);
  EXPECT_TRUE(fs::exists(image));

  for (QMessageBox* box : form->openNotices()) box->accept();
  QTest::mouseClick(form->btnProcess, Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return !form->openNotices().isEmpty(); }));
  EXPECT_EQ(started("Grevik"), 1);
  owner.reset();
  EXPECT_FALSE(fs::exists(image));
}

TEST_F(MorvetWizard, NoRoomForTheImageIsToldAndNothingRead) {
  toConfirmation();
  owner->workSpace.freeBytes = [](const fs::path&) { return std::optional<std::uint64_t>(0); };
  QTest::mouseClick(form->btnProcess, Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return !form->openNotices().isEmpty(); }));
  EXPECT_EQ(noticeText(), "No enough free space in the hard drives.");
  EXPECT_EQ(started("Grevik"), 0);
  EXPECT_EQ(owner->step(), kStepConfirm);
  EXPECT_TRUE(form->btnProcess->isEnabled());
}

// Without room in the temporary folder's file system a data master goes to
// the suite's work folder on a fixed drive with room; an audio CD, whose WAV
// files always go to the temporary folder, does not.
TEST(MorvetFallBack, ADataMasterGoesToAFixedDriveAnAudioCdNever) {
  const fs::path fixed = "/dev/shm/morvet-fall-back-" + std::to_string(::getpid());
  for (const bool audio : {false, true}) {
    SCOPED_TRACE(audio);
    struct Run : MorvetWizard {
      void TestBody() override {}
    } run;
    run.SetUp();
    fs::create_directories(fixed);
    run.owner->places = [&] { return morvet::ImagePlaces{suite::makeTempFolder(), {fixed}}; };
    run.owner->workSpace.freeBytes = [&](const fs::path& p) {
      return std::optional<std::uint64_t>(p == fixed ? std::uint64_t{1} << 40 : 0);
    };
    if (audio)
      run.toConfirmation("CD-ROM", "\nUsed Space=40.00\nAudio track");
    else
      run.toConfirmation();
    QTest::mouseClick(run.form->btnProcess, Qt::LeftButton);
    if (audio) {
      ASSERT_TRUE(pumpUntil([&] { return !run.form->openNotices().isEmpty(); }));
      EXPECT_EQ(run.noticeText(), "No enough free space in the hard drives.");
      EXPECT_EQ(run.started("Grevik"), 0);
    } else {
      ASSERT_TRUE(pumpUntil([&] { return run.started("Grevik") == 1; }));
      EXPECT_EQ(fs::path(argument(run.tools.back(), "--source")).parent_path(),
                suite::workFolderOn(fixed));
    }
    run.TearDown();
    fs::remove_all(fixed);
  }
}

}  // namespace
