// Tandrel's road with the robots manager, the disc-information tool, the
// grabber and both burners running on the simulated world (a Writer-Printer
// robot with two writers, verifying quicker than burning), as a new user
// runs it: three CD sources (two data CDs and an audio CD of three tracks)
// and six CD-Rs in the input bin, two copies of the set found by itself.
// The output bin holds the sources, each read once, and the copies in the order asked for
// (parallel 1, 2, 3, 1, 2, 3; serial 1, 1, 2, 2, 3, 3), each holding its
// source's tracks byte for byte; no file of the run is left after close.
#include <QImage>
#include <algorithm>
#include <filesystem>
#include <set>

#include "devices/sim/faults.h"
#include "devices/sim/medium.h"
#include "frame/wizard/tests/fake_peers.h"
#include "frontends/boxset/tandrel/tandrel_app.h"
#include "frontends/single/common/tests/single_road.h"
#include "labels/print/dialogs/tests/test_designs.h"
#include "platform/registry/registry.h"
#include "suite/registry_keys.h"
#include "tests/support/disc_fixtures.h"
#include "tests/support/printed_label.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testenv::pumpUntil;

namespace {

using Tracks = std::vector<std::string>;

class TandrelRoad : public singletest::SingleRoad<tandrel::TandrelApp> {
 protected:
  TandrelRoad() : SingleRoad("Tandrel") {}

  // The input bin, loaded top first: the two data CDs, the audio CD, then
  // `blanks` CD-Rs. Returns the sources' tracks in set order.
  std::vector<Tracks> fillInputBin(int blanks) {
    testenv::addBlankDiscs(*world, blanks, "cd-r");
    testenv::addAudioDisc(*world, 3, 300);
    std::vector<Tracks> sources(3);
    for (int n = 1; n <= 3; ++n) sources[2].push_back(testenv::audioTrackBytes(n, 300));
    for (int seed : {2, 1}) {
      const std::string label = "SET" + std::to_string(seed);
      const std::string iso =
          testenv::isoImageOf(testenv::smallTree(testenv::root() / label, seed), label);
      testenv::addDataDisc(*world, "cd-r", label, iso);
      sources[std::size_t(seed - 1)] = {iso};
    }
    for (const sim::DiscRef& disc : world->discsIn(testenv::kInputBin))
      if (const auto medium = sim::readMedium(disc.folder); medium && !medium->blank)
        sourceSerials_.insert(medium->serial);
    return sources;
  }
  // The output bin: the sources (as set discs, in the order they came) and
  // the copies (the set disc whose tracks each holds, -1 none, in the order
  // they came, with their folders).
  struct Output {
    std::vector<int> sources, copies;
    std::vector<fs::path> copyFolders;
  };
  Output outputAsSetDiscs(const std::vector<Tracks>& sources) {
    Output out;
    for (const sim::DiscRef& disc : world->discsIn(testenv::kOutputBin)) {
      const auto medium = sim::readMedium(disc.folder);
      Tracks tracks;
      for (int n = 1; medium && n <= static_cast<int>(medium->tracks.size()); ++n)
        tracks.push_back(testenv::fileBytes(disc.folder / sim::trackFileName(n)));
      int found = -1;
      for (std::size_t k = 0; k < sources.size(); ++k) {
        const Tracks& source = sources[k];
        // A data disc's track may carry the burner's padding after the image.
        const bool same = tracks.size() == source.size() &&
                          std::equal(source.begin(), source.end(), tracks.begin(),
                                     [](const std::string& s, const std::string& t) {
                                       return t.size() >= s.size() && t.starts_with(s);
                                     });
        if (same) found = int(k) + 1;
      }
      if (medium && sourceSerials_.count(medium->serial)) {
        out.sources.push_back(found);
      } else {
        out.copies.push_back(found);
        out.copyFolders.push_back(disc.folder);
      }
    }
    return out;
  }
  std::set<std::string> sourceSerials_;
  void run(boxset::OutputOrder order) {
    app->setSetCopies(2);
    app->labelChoices().setLabeling(false);  // the run prints no label yet
    app->nextClicked();
    ASSERT_EQ(app->step(), tandrel::TandrelApp::StepOutput);
    app->setOrder(order);
    app->processClicked();
    ASSERT_TRUE(pumpUntil([&] { return app->engine().summarized() && settled(); }, 400s));
  }
  void road(boxset::OutputOrder order, const std::vector<int>& copies);
  // The program closes: no file named after its instance is left.
  void closeLeavesNoRunFile() {
    const fs::path temp = app->frame().tempFolder;
    const std::string instance = app->frame().szMailboxTitleTail;
    app->close();
    app.reset();
    for (const auto& entry : fs::directory_iterator(temp))
      EXPECT_FALSE(entry.path().filename().string().starts_with(instance + "_")) << entry.path();
  }
  void quick() {
    frontendtest::widgetApp();  // labels and stamps draw text: the program's own application
    ASSERT_NO_FATAL_FAILURE(startRoad([](sim::Durations& d) {
      d.moveMs = 1000;
      d.burnMs = 6000;
      d.verifyMs = 3000;
    }));
  }
};

}  // namespace

// Three sources, six blanks, two copies in `order`: the sources, and the
// copies as `copies` numbers them, each its source's tracks; nothing of the
// run left after close.
void TandrelRoad::road(boxset::OutputOrder order, const std::vector<int>& copies) {
  ASSERT_NO_FATAL_FAILURE(quick());
  const std::vector<Tracks> sources = fillInputBin(6);
  ASSERT_NO_FATAL_FAILURE(run(order));
  Output out = outputAsSetDiscs(sources);
  ASSERT_EQ(out.copies.size(), 6u) << memo().toStdString();
  std::sort(out.sources.begin(), out.sources.end());
  EXPECT_EQ(out.sources, (std::vector<int>{1, 2, 3}));  // the sources, read once each
  EXPECT_EQ(out.copies, copies);
  EXPECT_EQ(world->discCount(testenv::kReject), 0u);
  EXPECT_EQ(world->discCount(testenv::kInputBin), 0u);
  EXPECT_FALSE(app->cycle().fatal());
  closeLeavesNoRunFile();
}

TEST_F(TandrelRoad, ParallelOutputGivesWholeSetsOneAfterAnother) {
  road(boxset::OutputOrder::Parallel, {1, 2, 3, 1, 2, 3});
}

TEST_F(TandrelRoad, SerialOutputGivesEveryCopyOfADiscThenTheNext) {
  road(boxset::OutputOrder::Serial, {1, 1, 2, 2, 3, 3});
}

// The set's size given, one label design with a counter for the whole set
// and the stamp "SET 001": the copies come out as before, and each set disc
// got its own label, rendered once (its counter and its stamp number moving
// on per set disc) and alike for every copy of it.
TEST_F(TandrelRoad, AGivenSetGetsOneLabelPerSetDisc) {
  plat::RegistryKey::create(plat::RegRoot::CurrentUser,
                            suite::makerSubkey(suite::toolkeys::kOvlabeler))
      ->setString("ULP", testenv::program("Ulvic").string());
  ASSERT_NO_FATAL_FAILURE(quick());
  const std::vector<Tracks> sources = fillInputBin(6);
  const fs::path design = dialogtest::writeFile(testenv::root() / "Labels" / "set.jvd",
                                                dialogtest::counterMergeDesign(1, 0));
  app->setAutoDetect(false);
  app->setSetDiscs(3);
  app->setSetCopies(2);
  app->labelChoices().chooseForAll({design, {}});
  boxset::StampSettings& stamp = app->stampDialog().settings();
  stamp.prefix = "SET ";
  stamp.number = "001";
  app->nextClicked();
  app->stampAccepted();
  ASSERT_EQ(app->step(), tandrel::TandrelApp::StepOutput);
  app->processClicked();
  ASSERT_TRUE(pumpUntil([&] { return app->engine().summarized() && settled(); }, 400s))
      << memo().toStdString();
  const Output out = outputAsSetDiscs(sources);
  ASSERT_EQ(out.copies.size(), 6u) << memo().toStdString();
  EXPECT_EQ(out.copies, (std::vector<int>{1, 2, 3, 1, 2, 3})) << memo().toStdString();
  boxset::LabelBitmaps& labels = app->labelBitmaps();
  EXPECT_EQ(labels.rendererStarts(), 3);
  std::set<std::string> bitmaps;
  for (int disc = 0; disc < 3; ++disc) {
    const fs::path bitmap = labels.bitmapOf(disc);
    ASSERT_FALSE(bitmap.empty()) << disc;
    const QImage label(QString::fromStdString(bitmap.string()));
    EXPECT_EQ(label.size(), QSize(1417, 1417));
    bitmaps.insert(testenv::fileBytes(bitmap));
  }
  EXPECT_EQ(bitmaps.size(), 3u);  // a label of its own per set disc
  // Each copy carries its set disc's label as the printer lays it on the disc.
  const std::string printer = app->autoloaderView().printers.front().toStdString();
  std::vector<QImage> expected;
  for (int disc = 0; disc < 3; ++disc)
    expected.push_back(testenv::printedLabelImage(labels.bitmapOf(disc), printer));
  for (std::size_t i = 0; i < out.copies.size(); ++i) {
    const fs::path png = out.copyFolders[i] / "label.png";
    ASSERT_TRUE(fs::exists(png)) << "copy " << i + 1 << " is not printed";
    const QImage printed =
        QImage(QString::fromStdString(png.string())).convertToFormat(QImage::Format_ARGB32);
    EXPECT_TRUE(printed == expected[std::size_t(out.copies[i] - 1)]) << "copy " << i + 1;
  }
}

// Writers D: to G:, a printer named "Disc Printer", the first burn failing
// at 40 percent, nine blanks: two whole sets come out, the failed disc is
// rejected and remade, the blanks the set does not need stay in the input
// bin, and the run ends with nothing of it left after close.
// The robot with writers D: to G: and a printer named "Disc Printer".
static void fourWriters(sim::RobotConfig& robot) {
  robot.durations.moveMs = 1000;
  robot.durations.burnMs = 6000;
  robot.durations.verifyMs = 3000;
  robot.writers.clear();
  for (const char letter : {'D', 'E', 'F', 'G'}) {
    sim::WriterConfig w;
    w.letter = letter;
    w.vendor = "VELMORA";
    w.product = "SIM-DVDRW";
    w.revision = "1.00";
    w.robot = 1;
    w.index = int(robot.writers.size()) + 1;
    robot.writers.push_back(w);
  }
  robot.printers.front().name = "Disc Printer";
}

TEST_F(TandrelRoad, FourWritersAndAFailedBurnStillGiveTwoWholeSets) {
  frontendtest::widgetApp();
  ASSERT_NO_FATAL_FAILURE(startRoadWith(fourWriters));
  ASSERT_TRUE(world->setFault(std::string(sim::faults::kBurnFailAt), "40"));
  const std::vector<Tracks> sources = fillInputBin(9);
  ASSERT_NO_FATAL_FAILURE(run(boxset::OutputOrder::Parallel));
  const Output out = outputAsSetDiscs(sources);
  ASSERT_EQ(out.sources.size(), 3u) << memo().toStdString();
  std::vector<int> copies = out.copies;
  std::sort(copies.begin(), copies.end());
  EXPECT_EQ(copies, (std::vector<int>{1, 1, 2, 2, 3, 3}));  // two whole sets
  EXPECT_EQ(world->discCount(testenv::kReject), 1u);        // the failed burn
  EXPECT_EQ(world->discCount(testenv::kInputBin), 2u);      // not needed, not touched
  EXPECT_TRUE(memo().contains("Burn image error in")) << memo().toStdString();
  EXPECT_FALSE(app->cycle().fatal());
  closeLeavesNoRunFile();
}

// The same robot printing one picture on every copy, the first burn failing
// at 40 percent and the first print canceled: both discs are rejected and
// their copies made again, every copy out is printed, and the one blank the
// set does not need stays in the input bin.
TEST_F(TandrelRoad, AFailedBurnAndACanceledPrintAreRemade) {
  frontendtest::widgetApp();
  ASSERT_NO_FATAL_FAILURE(startRoadWith(fourWriters));
  ASSERT_TRUE(world->setFault(std::string(sim::faults::kBurnFailAt), "40"));
  ASSERT_TRUE(world->setFault(std::string(sim::faults::kPrintCanceled), "1"));
  const std::vector<Tracks> sources = fillInputBin(9);
  QImage picture(300, 300, QImage::Format_RGB32);
  picture.fill(QColor(30, 110, 180));
  const fs::path jpeg = testenv::root() / "Labels" / "box.jpg";
  fs::create_directories(jpeg.parent_path());
  ASSERT_TRUE(picture.save(QString::fromStdString(jpeg.string()), "JPG"));
  app->setSetCopies(2);
  app->labelChoices().chooseForAll({jpeg, {}});
  app->nextClicked();
  app->stampAccepted();
  ASSERT_EQ(app->step(), tandrel::TandrelApp::StepOutput);
  app->processClicked();
  ASSERT_TRUE(pumpUntil([&] { return app->engine().summarized() && settled(); }, 400s))
      << memo().toStdString();
  const Output out = outputAsSetDiscs(sources);
  ASSERT_EQ(out.sources.size(), 3u) << memo().toStdString();
  std::vector<int> copies = out.copies;
  std::sort(copies.begin(), copies.end());
  EXPECT_EQ(copies, (std::vector<int>{1, 1, 2, 2, 3, 3})) << memo().toStdString();
  for (std::size_t i = 0; i < out.copyFolders.size(); ++i)
    EXPECT_TRUE(fs::exists(out.copyFolders[i] / "label.png")) << "copy " << i + 1;
  EXPECT_EQ(world->discCount(testenv::kReject), 2u) << memo().toStdString();
  EXPECT_EQ(world->discCount(testenv::kInputBin), 1u) << memo().toStdString();
  EXPECT_FALSE(app->cycle().fatal());
  closeLeavesNoRunFile();
}

// Closed with the close box once the first source is read, then OK: the
// program ends once the discs in work have left (a blank waiting for an
// image leaves unburnt), with no disc in a writer.
TEST_F(TandrelRoad, ClosedMidRunLeavesNoDiscInAWriter) {
  ASSERT_NO_FATAL_FAILURE(quick());
  fillInputBin(6);
  app->setSetCopies(2);
  app->labelChoices().setLabeling(false);
  app->nextClicked();
  ASSERT_EQ(app->step(), tandrel::TandrelApp::StepOutput);
  app->processClicked();
  ASSERT_TRUE(pumpUntil([&] { return world->discCount(testenv::kOutputBin) >= 1; }, 120s));
  ASSERT_TRUE(closeMidRun(300s));
  expectWritersEmptied(9);
}
