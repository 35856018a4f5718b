// The queue manager's printer cycle end to end: a labelled data job on the
// simulated Writer-Printer robot, with Harnel, Kestrin, Testrel, Trimbel and
// the label renderer Ulvic running as processes and Kestrin printing through
// the printer library on the simulated printer. Each disc's label comes from
// a design with a counter; the printed images are compared with the labels
// Ulvic renders apart, as the printer would lay them on a disc.
#include <QImage>

#include "devices/sim/printing.h"
#include "labels/render/client/render_outputs.h"
#include "labels/render/client/render_run.h"
#include "tests/e2e/printing/labelled_road.h"
#include "tests/support/printed_label.h"

namespace {

using namespace queuee2e;

const std::string kPrinter = "Velmora Disc Printer (simulated)";
const sim::Place kPrinterPlace = sim::Place::printer(1, 1);

class PrinterCycle : public LabelledRoad {
 protected:
  // The labels the design gives, one after the other, as printed images.
  std::vector<QImage> expectedLabels(int count) {
    const fs::path copy = testenv::root() / "expected" / "disc_label.jvd";
    fs::create_directories(copy.parent_path());
    fs::copy_file(design_, copy, fs::copy_options::overwrite_existing);
    std::vector<QImage> images;
    for (int i = 0; i < count; ++i) {
      const auto run = labels::runLabelRenderer(testenv::program("Ulvic"), copy);
      EXPECT_EQ(run.status, labels::RenderRun::Status::Rendered) << run.message;
      images.push_back(testenv::printedLabelImage(run.bitmap, kPrinter));
      EXPECT_TRUE(labels::takeAdvancedCopy(copy));
    }
    return images;
  }

  // Every disc of the output bin is burned and printed, and carries the
  // design's labels 1 to `copies` in the order the discs arrived.
  void expectLabelledCopies(int copies) {
    expectGoodCopies(static_cast<std::size_t>(copies));
    const std::vector<QImage> expected = expectedLabels(copies);
    ASSERT_NE(expected[0], expected[1]);  // the counter shows on the label
    const auto discs = world_->discsIn(kOutput);
    ASSERT_EQ(discs.size(), static_cast<std::size_t>(copies));
    for (int i = 0; i < copies; ++i) {
      const auto facts = sim::readLabelFacts(discs[std::size_t(i)].folder);
      ASSERT_TRUE(facts) << "disc " << i + 1 << " is not printed";
      EXPECT_EQ(facts->printer, kPrinter);
      const QImage printed =
          QImage(QString::fromStdString((discs[std::size_t(i)].folder / "label.png").string()))
              .convertToFormat(QImage::Format_ARGB32);
      EXPECT_TRUE(printed == expected[std::size_t(i)]) << "disc " << i + 1;
    }
  }
};

TEST_F(PrinterCycle, ThreeLabelledCopiesAreBurnedAndPrintedWithCounters1To3) {
  addDiscs(5);
  startHarnel();
  startKestrin();
  submitLabelled(3, "Labelled");
  ASSERT_TRUE(waitWhileClearingRejects([&] { return finishedWith("Labelled", 3); }, 120s));
  EXPECT_TRUE(rejected_.empty());
  EXPECT_EQ(world_->discCount(kInput), 2u);
  expectLabelledCopies(3);
  // The job's label temporaries went with it.
  const auto queue = kestrin::QueueFolder::forRobot(robotId_);
  EXPECT_FALSE(fs::exists(queue / "Labelled.jvd"));
  EXPECT_FALSE(fs::exists(queue / "Labelled~.bmp"));
}

TEST_F(PrinterCycle, APrinterFaultMidRunRejectsThatDiscAndTheCopiesStillComplete) {
  addDiscs(6);
  startHarnel();
  startKestrin();
  submitLabelled(3, "Faulty");
  ASSERT_TRUE(waitWhileClearingRejects([&] { return world_->discCount(kOutput) >= 1; }, 120s));
  ASSERT_TRUE(world_->setFault(std::string(sim::faults::kPrintFails) + "." + kPrinter, "1"));
  ASSERT_TRUE(waitWhileClearingRejects([&] { return finishedWith("Faulty", 3); }, 120s));
  EXPECT_EQ(rejected_.size(), 1u);
  EXPECT_EQ(world_->discCount(kInput), 2u);
  // The rejected disc's label went to the disc after it.
  expectLabelledCopies(3);
}

TEST_F(PrinterCycle, KestrinKilledDuringAPrintEndsWithExactlyTheCopiesAskedFor) {
  // A print long enough to be caught at (2 s at the tests' time scale), and
  // shorter than the printer library's own limit.
  reshapeWorld([](sim::RobotConfig& robot) { robot.durations.printMs = 200000; });
  addDiscs(6);
  startHarnel();
  startKestrin();
  submitLabelled(3, "Killed");
  ASSERT_TRUE(waitWhileClearingRejects(
      [&] { return world_->discCount(kOutput) == 1 && world_->discCount(kPrinterPlace) == 1; },
      120s));
  testenv::sleepMs(600);  // the second disc's print is under way
  killKestrin();
  ASSERT_EQ(world_->discCount(kPrinterPlace), 1u);
  startKestrin();
  ASSERT_TRUE(waitWhileClearingRejects([&] { return finishedWith("Killed", 3); }, 180s));
  EXPECT_EQ(world_->discCount(kOutput), 3u);
  EXPECT_EQ(world_->discCount(kPrinterPlace), 0u);
  // Every disc taken from the input is a copy or a rejected disc, and the
  // copies carry the labels 1 to 3 once each.
  EXPECT_EQ(world_->discCount(kInput) + rejected_.size(), 3u);
  expectLabelledCopies(3);
}

}  // namespace
