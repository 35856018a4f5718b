// The disc-copy wizard end to end on the simulated world, as a new user: the
// robots manager and the queue manager run as programs, and so do the disc
// tools and burners they start. Masters in a drive outside the robot (a
// data DVD, then an audio CD put into the drive after it was found empty and
// ejected) and in a "stdio:" pseudo-drive are copied, and the output bin
// holds copies equal to each master.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <fstream>
#include <iostream>

#include "frame/wizard/tests/road_fixture.h"
#include "frontends/image/morvet/disc_copy_wizard.h"
#include "frontends/image/morvet/main_form.h"
#include "platform/core/files.h"
#include "platform/mailbox/mailbox.h"
#include "platform/registry/registry.h"
#include "suite/programs.h"
#include "suite/registry_keys.h"
#include "suite/suite_folders.h"
#include "tests/support/disc_fixtures.h"
#include "tests/support/road_programs.h"
#include "tests/support/robot_tree.h"
#include "tests/support/running_program.h"
#include "tests/support/sim_world.h"
#include "tests/support/test_env.h"

using namespace frontendtest;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

class MorvetRoad : public RoadFixture<morvet::DiscCopyWizard, morvet::TfrmMain> {
 protected:
  void SetUp() override {
    makeWorld("G");
    clickLimitMs = 60000;
  }
  // A new start of the program, on the source step with `drive` chosen.
  void openOn(const QString& drive) {
    ASSERT_NO_FATAL_FAILURE(open("Morvet"));
    form_->show();
    click(form_->btnNext);
    ASSERT_EQ(owner_->step(), morvet::kStepSource);
    const int index = static_cast<int>(owner_->source().drives.indexOf(drive));
    ASSERT_GE(index, 0) << owner_->source().drives.join(", ").toStdString();
    if (index != owner_->source().index) owner_->chooseSourceDrive(index);
  }
  // The master read, `copies` of it queued, and the program ended.
  void copy(int copies) {
    click(form_->btnNext);
    form_->cseCopies->setValue(copies);
    click(form_->btnNext);
    ASSERT_EQ(owner_->step(), morvet::kStepConfirm);
    bool closed = false;
    QObject::connect(owner_.get(), &wizard::WizardOwner::closed, [&] { closed = true; });
    click(form_->btnProcess);
    ASSERT_TRUE(pumpUntil([&] { return closed; }, 120000))
        << "notices open: " << form_->openNotices().size();
  }
  void waitForOutput(std::size_t discs) {
    ASSERT_TRUE(
        testenv::waitFor([&] { return world_->discCount(testenv::kOutputBin) == discs; }, 240s))
        << "output bin: " << world_->discCount(testenv::kOutputBin);
  }
  std::vector<std::vector<std::string>> tracksOf(const std::string& type) {
    return testenv::trackBytesOf(*world_, testenv::kOutputBin, type);
  }
};

TEST_F(MorvetRoad, MastersOutsideTheRobotAreCopiedIntoTheOutputBin) {
  // Loaded top first: two DVD-R for the DVD master, one for the pseudo-drive's
  // disc, then two CD-R for the audio CD.
  testenv::addBlankDiscs(*world_, 2, "cd-r");
  testenv::addBlankDiscs(*world_, 3, "dvd-r");
  const std::string iso =
      testenv::isoImageOf(testenv::smallTree(testenv::root() / "master", 1), "MASTER");
  testenv::addDataDisc(*world_, "dvd-rom", "MASTER", iso);
  ASSERT_EQ(world_->move(testenv::kInputBin, sim::Place::writer('G')), sim::MoveResult::Ok);
  const std::string pseudoIso =
      testenv::isoImageOf(testenv::smallTree(testenv::root() / "pseudo", 2), "PSEUDO");
  const fs::path pseudo = testenv::root() / "pseudo-drive" / "disc.iso";
  fs::create_directories(pseudo.parent_path());
  std::ofstream(pseudo, std::ios::binary) << pseudoIso;
  ASSERT_TRUE(plat::atomicReplace(plat::configFolder() / "drives.ini",
                                  "[S]\nKind=optical\nDevice=stdio:" + pseudo.string() +
                                      "\nProduct=FILE DRIVE\n"));
  startPrograms();

  openOn("G: VELMORA SIM-DVDROM");
  ASSERT_TRUE(pumpUntil([&] { return form_->btnNext->isEnabled(); }, 60000))
      << owner_->source().discType.toStdString() << " " << owner_->source().discTitle.toStdString();
  EXPECT_EQ(owner_->source().discTitle, "MASTER");
  ASSERT_NO_FATAL_FAILURE(copy(2));
  ASSERT_NO_FATAL_FAILURE(waitForOutput(2));

  openOn("S: FILE DRIVE");
  ASSERT_TRUE(pumpUntil([&] { return form_->btnNext->isEnabled(); }, 60000))
      << owner_->source().discType.toStdString() << " " << owner_->source().discTitle.toStdString();
  EXPECT_EQ(owner_->source().discTitle, "PSEUDO");
  ASSERT_NO_FATAL_FAILURE(copy(1));
  ASSERT_NO_FATAL_FAILURE(waitForOutput(3));

  // The DVD master out (its tray left open), the drive found empty: it is
  // ejected and watched, and the audio CD put into it is read.
  ASSERT_TRUE(world_->setTrayOpen('G', true));
  ASSERT_EQ(world_->move(sim::Place::writer('G'), testenv::kReject), sim::MoveResult::Ok);
  ASSERT_TRUE(world_->setTrayOpen('G', false));
  openOn("G: VELMORA SIM-DVDROM");
  ASSERT_TRUE(pumpUntil([&] { return world_->trayOpen('G'); }, 60000));
  EXPECT_FALSE(form_->btnNext->isEnabled());
  testenv::addAudioDisc(*world_, 3, 300);
  ASSERT_EQ(world_->move(testenv::kInputBin, sim::Place::writer('G')), sim::MoveResult::Ok);
  ASSERT_TRUE(world_->setTrayOpen('G', false));
  ASSERT_TRUE(pumpUntil([&] { return form_->btnNext->isEnabled(); }, 60000));
  ASSERT_NO_FATAL_FAILURE(copy(2));
  ASSERT_NO_FATAL_FAILURE(waitForOutput(5));

  const auto dvds = tracksOf("dvd-r");
  ASSERT_EQ(dvds.size(), 3u);
  int fromG = 0, fromS = 0;
  for (const auto& tracks : dvds) {
    ASSERT_FALSE(tracks.empty());
    fromG += tracks[0].starts_with(iso);
    fromS += tracks[0].starts_with(pseudoIso);
  }
  EXPECT_EQ(fromG, 2);
  EXPECT_EQ(fromS, 1);
  const auto cds = tracksOf("cd-r");
  ASSERT_EQ(cds.size(), 2u);
  for (const auto& tracks : cds) {
    ASSERT_EQ(tracks.size(), 3u);
    for (int n = 1; n <= 3; ++n)
      EXPECT_TRUE(tracks[std::size_t(n - 1)] == testenv::audioTrackBytes(n, 300)) << n;
  }
  // The images and WAV files the masters were read into went with their jobs.
  ASSERT_TRUE(testenv::waitFor(
      [&] {
        for (const auto& entry : fs::directory_iterator(suite::suiteFolders().temp)) {
          const auto ext = entry.path().extension();
          if (ext == ".iso" || ext == ".wav") return false;
        }
        return true;
      },
      60s));
}

}  // namespace
