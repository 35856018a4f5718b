// The print-label program's road with the other programs running: the
// robots manager (Harnel) moves discs on a simulated "Printer only" robot,
// the label renderer (Ulvic) renders each disc's label from a design with a
// counter, and the printer library prints on the simulated printer. The
// owner runs in-process and is driven as the user drives its window.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include "devices/sim/printing.h"
#include "devices/sim/world.h"
#include "labels/print/dialogs/tests/test_designs.h"
#include "labels/print/owner/fennic_app.h"
#include "labels/render/client/render_outputs.h"
#include "labels/render/client/render_run.h"
#include "platform/mailbox/mailbox.h"
#include "platform/registry/registry.h"
#include "suite/programs.h"
#include "suite/registry_keys.h"
#include "tests/support/listener.h"
#include "tests/support/printed_label.h"
#include "tests/support/robot_tree.h"
#include "tests/support/running_program.h"
#include "tests/support/sim_world.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;
using namespace fennic;
using namespace std::chrono_literals;

namespace {

const std::string kPrinter = "Velmora Disc Printer (simulated)";
const sim::Place kInput = sim::Place::inputBin(1, 1);
const sim::Place kOutput = sim::Place::outputBin(1, 1);
const sim::Place kReject = sim::Place::reject(1);

// One robot of style "Printer only": a printer, an input and an output bin.
sim::World printerOnlyWorld() {
  sim::RobotConfig robot = sim::defaultRobots().front();
  robot.type = 2;
  robot.model = "Velmora PrintRobot 100 (simulated)";
  robot.writers.clear();
  std::string error;
  EXPECT_TRUE(sim::World::create(sim::worldFolder(), {robot}, true, &error)) << error;
  auto world = sim::World::open(&error);
  if (!world) throw std::runtime_error("no simulated world: " + error);
  return std::move(*world);
}

class FennicRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    testenv::qtApp();
    world_ = printerOnlyWorld();
    testenv::addBlankDiscs(*world_, 6);
    auto maker = plat::RegistryKey::create(plat::RegRoot::CurrentUser, suite::kMakerKey);
    maker->setDword("Debug", 1);  // the programs' day logs, shown when a test fails
    maker->createSubkey("Ovlabeler")->setString("ULP", testenv::program("Ulvic").string());
    design_ = testenv::root() / "labels" / "disc_label.jvd";
    fs::create_directories(design_.parent_path());
    fs::copy_file(testenv::sourceDir() / "labels/render/samples/disc_label.jvd", design_);
    harnel_ = testenv::RunningProgram("Harnel");
    ASSERT_TRUE(harnel_.started()) << harnel_.error();
    ASSERT_TRUE(testenv::waitFor([] { return testenv::robotReport() == "Ready"; }, 30s));
  }
  void TearDown() override {
    app_.reset();
    if (HasFailure()) {
      for (const auto& entry : fs::recursive_directory_iterator(
               testenv::root(), fs::directory_options::skip_permission_denied)) {
        if (entry.path().extension() != ".log") continue;
        std::ifstream in(entry.path());
        std::cerr << "---- " << entry.path() << "\n" << in.rdbuf() << "\n";
      }
    }
    harnel_.stop([] {
      plat::mailbox::send(suite::kRobotManagerCaption, 0, std::string("--action shutdown") + '\0');
    });
  }

  template <typename Condition>
  bool waitWhilePumping(Condition condition, std::chrono::milliseconds limit = 90s) {
    return testenv::waitFor(
        [&] {
          testenv::pumpEvents(2ms);
          return condition();
        },
        limit);
  }

  // Through the wizard as a user goes: the robot, its reservation, the
  // design with its copies, the confirmation, Process.
  void printCopies(int copies) { printCopies(design_, copies); }
  void printCopies(const fs::path& design, int copies) {
    app_ = std::make_unique<FennicApp>(*suite::findApp("Fennic"));
    int labelRequests = 0;
    QObject::connect(app_.get(), &FennicApp::labelSourceRequested, [&] { ++labelRequests; });
    std::string error;
    ASSERT_TRUE(app_->start(&error)) << error;
    ASSERT_TRUE(waitWhilePumping(
        [&] { return app_->robotShown && app_->nextEnabled() && app_->run().printerType() == 4; }));
    EXPECT_EQ(app_->txtType, "Printer only");
    app_->btnNextClick();
    ASSERT_TRUE(waitWhilePumping([&] { return labelRequests == 1; }));
    app_->labelSourceChosen({design.string(), 1, false, {}});
    app_->cseCopies = copies;
    app_->btnNextClick();
    app_->btnNextClick();
    ASSERT_EQ(app_->nStep, 4);
    app_->btnProcessClick();
  }
  bool runEnded() const { return !app_->run().bRunning; }

  // The labels the design gives, one after the other, as printed images
  // (rendered from a copy beside copies of the files it names).
  std::vector<QImage> expectedLabels(int count, const fs::path& design,
                                     const std::vector<fs::path>& beside = {}) {
    static int calls = 0;
    const fs::path copy =
        testenv::root() / ("expected " + std::to_string(++calls)) / design.filename();
    fs::create_directories(copy.parent_path());
    fs::copy_file(design, copy);
    for (const fs::path& file : beside) fs::copy_file(file, copy.parent_path() / file.filename());
    std::vector<QImage> images;
    for (int i = 0; i < count; ++i) {
      const auto run = labels::runLabelRenderer(testenv::program("Ulvic"), copy);
      EXPECT_EQ(run.status, labels::RenderRun::Status::Rendered) << run.message;
      images.push_back(testenv::printedLabelImage(run.bitmap, kPrinter));
      fs::rename(labels::advancedCopyPath(copy), copy);
    }
    return images;
  }

  // The images on the discs of the output bin, in the order they arrived.
  std::vector<QImage> printedLabels() const {
    std::vector<QImage> images;
    for (const sim::DiscRef& disc : world_->discsIn(kOutput)) {
      const auto facts = sim::readLabelFacts(disc.folder);
      EXPECT_TRUE(facts) << disc.serial << " is not printed";
      images.push_back(QImage(QString::fromStdString((disc.folder / "label.png").string()))
                           .convertToFormat(QImage::Format_ARGB32));
    }
    return images;
  }

  void expectCountedLabels(int copies) {
    const std::vector<QImage> expected = expectedLabels(copies, design_);
    ASSERT_NE(expected[0], expected[1]);  // the counter shows on the label
    const std::vector<QImage> printed = printedLabels();
    ASSERT_EQ(printed.size(), static_cast<std::size_t>(copies));
    for (int i = 0; i < copies; ++i) EXPECT_TRUE(printed[i] == expected[i]) << "disc " << i + 1;
  }

  std::optional<sim::World> world_;
  fs::path design_;
  testenv::RunningProgram harnel_;
  std::unique_ptr<FennicApp> app_;
};

}  // namespace

TEST_F(FennicRoad, APrinterOnlyRobotPrintsThreeDiscsWithCounters1To3) {
  printCopies(3);
  ASSERT_TRUE(waitWhilePumping([&] { return runEnded(); }));
  EXPECT_EQ(app_->run().jobRows()[0].status, kRowFinished);
  EXPECT_EQ(app_->run().jobRows()[0].progress, "3 / 3");
  ASSERT_TRUE(waitWhilePumping([&] { return world_->discCount(kOutput) == 3; }));
  EXPECT_EQ(world_->discCount(kInput), 3u);
  EXPECT_EQ(world_->discCount(kReject), 0u);
  expectCountedLabels(3);
}

TEST_F(FennicRoad, ThreeDiscsOfADesignWithACounterAndThreeMergeRecordsGetThreeLabels) {
  // The merge data lies beside the design, named relative to it.
  const fs::path records = dialogtest::writeFile(testenv::root() / "labels" / "guests.txt",
                                                 "Anna Berg\nJonas Lind\nMira Holt\n");
  const fs::path design =
      dialogtest::writeFile(testenv::root() / "labels" / "guests.jvd",
                            dialogtest::counterMergeDesign(1, 0, u"guests.txt"));
  printCopies(design, 3);
  ASSERT_TRUE(waitWhilePumping([&] { return runEnded(); }));
  EXPECT_EQ(app_->run().jobRows()[0].status, kRowFinished);
  ASSERT_TRUE(waitWhilePumping([&] { return world_->discCount(kOutput) == 3; }));
  const std::vector<QImage> printed = printedLabels();
  ASSERT_EQ(printed.size(), 3u);
  // Disc k: counter k and record k, each label its own.
  const std::vector<QImage> expected = expectedLabels(3, design, {records});
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(printed[i] == expected[i]) << "disc " << i + 1;
  EXPECT_TRUE(printed[0] != printed[1] && printed[1] != printed[2] && printed[0] != printed[2]);
  // Each record shows: the labels differ from the same counters over one record.
  const fs::path oneRecord = dialogtest::writeFile(
      testenv::root() / "one" / "one.jvd", dialogtest::counterMergeDesign(2, 0, u"guests.txt"));
  EXPECT_FALSE(expectedLabels(1, oneRecord, {records})[0] == printed[1]);
}

TEST_F(FennicRoad, APrinterFaultMidRunRejectsThatDiscAndTheCopiesStillComplete) {
  printCopies(3);
  ASSERT_TRUE(waitWhilePumping([&] { return app_->run().m_nDoneDiscNumber >= 1; }));
  ASSERT_TRUE(world_->setFault(std::string(sim::faults::kPrintFails) + "." + kPrinter, "1"));
  ASSERT_TRUE(waitWhilePumping([&] { return runEnded(); }));
  EXPECT_EQ(app_->run().jobRows()[0].status, kRowFinished);
  ASSERT_TRUE(waitWhilePumping([&] { return world_->discCount(kOutput) == 3; }));
  EXPECT_EQ(world_->discCount(kReject), 1u);
  EXPECT_EQ(world_->discCount(kInput), 2u);
  // The rejected disc's label went to the disc after it.
  expectCountedLabels(3);
}
