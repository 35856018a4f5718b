// The image-to-disc wizard end to end on the simulated world: the robots
// manager, the queue manager and the disc burner run as programs; the test
// drives the wizard's windows offscreen from the robot to Process with an
// image genisoimage made, and finds three discs in the output bin that hold
// the image's bytes.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <fstream>
#include <iostream>
#include <iterator>

#include "frame/wizard/tests/road_fixture.h"
#include "frontends/image/raskel/image_wizard.h"
#include "frontends/image/raskel/main_form.h"
#include "platform/mailbox/mailbox.h"
#include "platform/registry/registry.h"
#include "suite/programs.h"
#include "suite/registry_keys.h"
#include "tests/support/road_programs.h"
#include "tests/support/robot_tree.h"
#include "tests/support/running_program.h"
#include "tests/support/sim_world.h"
#include "tests/support/test_env.h"

using namespace frontendtest;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Drives the window with real button clicks while other programs do the burning, then judges the
// result by the bytes on the simulated discs. The image and the blank discs are prepared before
// the programs start. Waiting comes in stages, because the label read, the handing over of the job
// and the burning each finish in their own time.
std::string bytesOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class RaskelRoad : public RoadFixture<raskel::ImageToDiscWizard, raskel::TfrmMain> {
 protected:
  void SetUp() override {
    makeWorld();
    // One blank more than the three copies asked for, so the final count can show that no extra
    // disc was taken.
    testenv::addBlankDiscs(*world_, 4);
  }
  fs::path genisoimage() {
    const fs::path content = testenv::root() / "holiday";
    fs::create_directories(content / "photos");
    std::ofstream(content / "readme.txt") << "Holiday pictures";
    // At 2048 bytes a sector, 300000 bytes fill 147 sectors, so the comparison covers more than
    // the image's headers.
    std::ofstream(content / "photos" / "beach.jpg", std::ios::binary) << std::string(300000, 'b');
    const fs::path image = testenv::root() / "holiday.iso";
    // The -V option sets the volume label that the wizard is later expected to show.
    const auto r = testenv::run("/usr/bin/genisoimage",
                                {"-quiet", "-J", "-V", "HOLIDAY", "-o", image.string(),
                                 content.string()});
    // An ASSERT needs a function returning void, so a failed run is recorded here and the path is
    // returned all the same.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return image;
  }
};

TEST_F(RaskelRoad, ThreeCopiesOfAnImageEndInTheOutputBinHoldingItsBytes) {
  const fs::path image = genisoimage();
  startPrograms();
  ASSERT_NO_FATAL_FAILURE(open("Raskel"));
  // Stands in for the modal file dialog, which would otherwise wait for a user when Next is
  // clicked.
  form_->chooseImage = [&] { return QString::fromStdString(image.string()); };
  form_->show();

  click(form_->btnNext);
  // The step changes only after the worker's label comes back through the event loop, so events
  // are pumped until then.
  ASSERT_TRUE(pumpUntil([&] { return owner_->step() == raskel::kStepBurnSettings; }));
  EXPECT_EQ(owner_->imageLabel(), "HOLIDAY");
  form_->cseCopies->setValue(3);
  click(form_->btnNext);
  ASSERT_EQ(owner_->step(), raskel::kStepConfirm);
  bool closed = false;
  // Connected before the click, so the signal cannot be missed.
  QObject::connect(owner_.get(), &wizard::WizardOwner::closed, [&] { closed = true; });
  click(form_->btnProcess);
  ASSERT_TRUE(pumpUntil([&] { return closed; }, 60000))
      << "notices open: " << form_->openNotices().size();

  // The wizard closing does not mean the discs are finished, so they get a longer wait of their
  // own.
  ASSERT_TRUE(testenv::waitFor([&] { return world_->discCount(testenv::kOutputBin) == 3u; }, 180s))
      << "output bin: " << world_->discCount(testenv::kOutputBin);
  const std::string want = bytesOf(image);
  for (const auto& disc : world_->discsIn(testenv::kOutputBin)) {
    const std::string track = bytesOf(disc.folder / sim::trackFileName(1));
    // A track may run longer than the image, so only its first want.size() bytes are compared;
    // this check rules out a shorter one first.
    ASSERT_GE(track.size(), want.size()) << disc.serial;
    EXPECT_TRUE(track.compare(0, want.size(), want) == 0) << disc.serial;
  }
  // Four blanks less three copies leaves one.
  EXPECT_EQ(world_->discCount(testenv::kInputBin), 1u);
}

}  // namespace
