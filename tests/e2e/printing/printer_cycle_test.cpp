// The queue manager's printer cycle end to end: a labelled data job on the
// simulated Writer-Printer robot, with Harnel, Kestrin, Testrel, Trimbel and
// the label renderer Ulvic running as processes and Kestrin printing through
// the printer library on the simulated printer. Each disc's label comes from
// a design with a counter; the printed images are compared with the labels
// Ulvic renders apart, as the printer would lay them on a disc.
#include <QBuffer>
#include <QImage>

#include "devices/printlib/tests/private_cups.h"
#include "devices/sim/disc_types.h"
#include "devices/sim/printing.h"
#include "labels/render/client/render_outputs.h"
#include "labels/render/client/render_run.h"
#include "platform/core/files.h"
#include "suite/suite_folders.h"
#include "tests/e2e/printing/labelled_road.h"
#include "tests/support/fifo_picture.h"
#include "tests/support/jpeg_fixture.h"
#include "tests/support/printed_label.h"

namespace {

using namespace queuee2e;

const std::string kPrinter = "Velmora Disc Printer (simulated)";
const sim::Place kPrinterPlace = sim::Place::printer(1, 1);

class PrinterCycle : public LabelledRoad {
 protected:
  // The labels a design (the sample design unless given) gives, one after
  // the other, as printed images: Ulvic alone on a copy of the design's
  // folder (its merge data and pictures beside it).
  std::vector<QImage> expectedLabels(int count, const fs::path& design = {}) {
    const fs::path original = design.empty() ? design_ : design;
    const fs::path folder = testenv::root() / "expected";
    fs::remove_all(folder);
    fs::copy(original.parent_path(), folder, fs::copy_options::recursive);
    const fs::path copy = folder / original.filename();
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
  // design's labels 1 to `copies` in the order the discs arrived (the
  // sample design's unless given).
  void expectLabelledCopies(int copies, const fs::path& design = {}) {
    expectGoodCopies(static_cast<std::size_t>(copies));
    const std::vector<QImage> expected = expectedLabels(copies, design);
    ASSERT_NE(expected[0], expected[1]);  // the counter or the record shows on the label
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

  // Kestrin's day log (the tests run with the Debug value on).
  static std::string kestrinDayLog() {
    std::string log;
    std::error_code ec;
    for (const auto& day : fs::directory_iterator(suite::suiteFolders().log, ec))
      log += plat::readFile(day.path() / "ZRQueneManager.log").value_or("");
    return log;
  }
  static int occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }

  // Kestrin is killed while its burners work on a labelled job's discs and
  // started again, once the burners have ended (their records lost with
  // Kestrin) or at once (the burners report to the new Kestrin): every
  // burned disc is printed once, counted once, and none is rejected.
  void killKestrinWhileBurning(bool waitForTheBurnersEnd) {
    // A burn lasts its share of a whole disc's burn time: discs just larger
    // than the job keep a burner at work long enough to be caught.
    reshapeWorld([](sim::RobotConfig& robot) { robot.durations.burnMs = 3600000; });
    addSnugDiscs(4, sim::discTypeByName("DVD-R").value_or(0), 200 * 1024);
    startHarnel();
    startKestrin();
    submitLabelled(2, "Burning");
    ASSERT_TRUE(testenv::waitFor([] { return !ourProcesses("Trimbel").empty(); }, 60s));
    killKestrin();
    if (waitForTheBurnersEnd) {
      ASSERT_TRUE(testenv::waitFor([] { return ourProcesses("Trimbel").empty(); }, 60s));
    }
    startKestrin();
    ASSERT_TRUE(waitWhileClearingRejects([&] { return finishedWith("Burning", 2); }, 180s));
    EXPECT_TRUE(rejected_.empty());
    EXPECT_EQ(world_->discCount(kInput), 2u);
    expectLabelledCopies(2);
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

// The robot's printer is bound to a CUPS queue (a private scheduler with a
// file-backed queue): each disc's label is printed there, in order, at the
// disc's size, and none lands on the simulated discs.
TEST_F(PrinterCycle, APrinterBoundToACupsQueuePrintsEachLabelThereAtTheDiscsSize) {
  plibtest::PrivateCups cups;  // Kestrin, started after it, finds it through CUPS_SERVER
  if (!cups.running()) GTEST_SKIP() << "no CUPS scheduler can run here: " << cups.whyNot();
  ASSERT_TRUE(plat::atomicReplace(plat::configFolder() / "printers.ini",
                                  "[" + kPrinter + "]\nQueue=DiscPrinter\n"));
  addDiscs(4);
  startHarnel();
  startKestrin();
  submitLabelled(3, "Bound");
  ASSERT_TRUE(waitWhileClearingRejects([&] { return finishedWith("Bound", 3); }, 120s));
  EXPECT_TRUE(rejected_.empty());
  expectGoodCopies(3);

  const std::vector<QImage> expected = expectedLabels(3);
  const auto jobs = cups.jobs("DiscPrinter");
  ASSERT_EQ(jobs.size(), 3u);
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "label " << i + 1);
    QImage printed;
    ASSERT_TRUE(printed.load(QString::fromStdString(jobs[i].document.string()), "PNG"));
    EXPECT_TRUE(printed.convertToFormat(QImage::Format_ARGB32) == expected[i]);
    EXPECT_EQ(printed.dotsPerMeterX(), 11808);  // 1417 pixels over 120 mm
    const std::string options = plat::readFile(jobs[i].options).value_or("");
    EXPECT_NE(options.find("PageSize=Disc120"), std::string::npos) << options;
    EXPECT_NE(options.find("ppi=300"), std::string::npos) << options;
    EXPECT_NE(options.find("media-source=disc"), std::string::npos) << options;
  }
  for (const auto& disc : world_->discsIn(kOutput))
    EXPECT_FALSE(sim::readLabelFacts(disc.folder)) << "a simulated disc was printed";
}

// A printer the system sees as a drive ("X:", printer type 1): each disc the
// robot puts in is reported as a medium arriving in X:, and printed then,
// not after the 60-second detection time-out.
TEST_F(PrinterCycle, APrinterSeenAsADrivePrintsEachDiscOnceItArrives) {
  reshapeWorld([](sim::RobotConfig& robot) {
    robot.printers.at(0).name = "X:";
    robot.printers.at(0).letter = 'X';
  });
  addDiscs(3);
  startHarnel();
  startKestrin();
  submitLabelled(2, "Drive printer");
  ASSERT_TRUE(waitWhileClearingRejects([&] { return finishedWith("Drive printer", 2); }, 120s));
  EXPECT_TRUE(rejected_.empty());
  expectGoodCopies(2);
  for (const auto& disc : world_->discsIn(kOutput)) {
    const auto facts = sim::readLabelFacts(disc.folder);
    ASSERT_TRUE(facts) << "a disc is not printed";
    EXPECT_EQ(facts->printer, "X:");
  }
  // The queue manager's day log: both discs were reported by the drive, none
  // was printed for want of a report.
  std::string log;
  for (const auto& path : testenv::entriesUnder(testenv::root()))
    if (path.filename() == "ZRQueneManager.log") log += plat::readFile(path).value_or("");
  std::size_t reported = 0;
  for (auto at = log.find("Print the disc in X:"); at != std::string::npos;
       at = log.find("Print the disc in X:", at + 1))
    ++reported;
  EXPECT_EQ(reported, 2u) << log;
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
  // The second disc's print is under way.
  ASSERT_TRUE(waitWhileClearingRejects(
      [&] {
        return world_->discCount(kOutput) == 1 && world_->discCount(kPrinterPlace) == 1 &&
               occurrences(kestrinDayLog(), "Start Printing") == 2;
      },
      120s));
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

// A design that draws one record of its merge data per label, named
// beside it: the job prints the next record on every disc.
TEST_F(PrinterCycle, AMergeDesignPrintsItsNextRecordOnEveryDisc) {
  const fs::path samples = testenv::sourceDir() / "labels/render/samples";
  for (const char* file : {"records.jvd", "records.txt", "logo.jpg"})
    fs::copy_file(samples / file, design_.parent_path() / file);
  const fs::path records = design_.parent_path() / "records.jvd";
  addDiscs(3);
  startHarnel();
  startKestrin();
  submitLabelled(3, "Records", records);
  ASSERT_TRUE(waitWhileClearingRejects([&] { return finishedWith("Records", 3); }, 120s));
  EXPECT_TRUE(rejected_.empty());
  expectLabelledCopies(3, records);
}

// A label that loses a picture (the records design's logo claims 60000 x
// 60000 pixels) is printed, and the job's log says what it lost.
TEST_F(PrinterCycle, ALabelThatLosesAPictureSaysSoInTheJobsLog) {
  const fs::path samples = testenv::sourceDir() / "labels/render/samples";
  for (const char* file : {"records.jvd", "records.txt"})
    fs::copy_file(samples / file, design_.parent_path() / file);
  QImage small(16, 16, QImage::Format_RGB32);
  small.fill(Qt::red);
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(small.save(&buffer, "JPG"));
  std::string huge = jpeg.toStdString();
  const std::size_t sof = huge.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  huge.replace(sof + 5, 4, "\xEA\x60\xEA\x60");  // height and width 60000
  ASSERT_TRUE(plat::atomicReplace(design_.parent_path() / "logo.jpg", huge));
  addDiscs(1);
  startHarnel();
  startKestrin();
  submitLabelled(1, "Lossy", design_.parent_path() / "records.jvd");
  ASSERT_TRUE(waitWhileClearingRejects([&] { return finishedWith("Lossy", 1); }, 120s));
  EXPECT_TRUE(rejected_.empty());
  const std::string log = kestrinDayLog();
  EXPECT_NE(log.find("The label of job Lossy is incomplete: Picture [logo.jpg] is not drawn"),
            std::string::npos)
      << log;
}

// Label pictures the printer cannot print (garbage after "BM", a header
// that claims 60000 x 60000 pixels, an SVG under a bitmap's name whose
// <image> names a FIFO): each job ends before a disc moves, with the reason
// in the log, and the robot goes on with the next job.
TEST_F(PrinterCycle, ALabelPictureThePrinterCannotPrintEndsItsJobBeforeADiscMoves) {
  const fs::path garbage = design_.parent_path() / "garbage.bmp";
  ASSERT_TRUE(plat::atomicReplace(garbage, "BM" + std::string(300, '\xab')));
  const auto le = [](std::uint32_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += char((value >> (8 * i)) & 0xff);
    return out;
  };
  const fs::path huge = design_.parent_path() / "huge.bmp";
  ASSERT_TRUE(plat::atomicReplace(
      huge, "BM" + le(54 + 16, 4) + le(0, 4) + le(54, 4) +                        // file header
                le(40, 4) + le(60000, 4) + le(60000, 4) + le(1, 2) + le(24, 2) +  // information
                std::string(24, '\0') + std::string(16, '\x7f')));
  const testenv::FifoPicture svg = testenv::svgNamingFifo(design_.parent_path() / "svg.bmp");
  testenv::FifoWatch watch(svg.fifo, 60s);
  addDiscs(4);
  startHarnel();
  startKestrin();
  submitLabelled(3, "Garbage", garbage);
  submitLabelled(3, "Huge", huge);
  submitLabelled(3, "Svg", svg.picture);
  submit(2, "After");
  ASSERT_TRUE(waitWhileClearingRejects([&] { return finishedWith("After", 2); }, 120s));
  EXPECT_FALSE(watch.end()) << "the label check opened the FIFO the SVG names";
  EXPECT_NE(kestrinDayLog().find("not a BMP or JPEG picture"), std::string::npos);
  for (const char* title : {"Garbage", "Huge", "Svg"}) {
    SCOPED_TRACE(title);
    const auto r = stateOf(title);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status(), kestrin::JobStatus::Aborted);
    EXPECT_EQ(r->nDoneDiscs, 0);
  }
  EXPECT_TRUE(rejected_.empty());
  EXPECT_EQ(world_->discCount(kInput), 2u);
  expectGoodCopies(2);
}

// A progressive JPEG of 6320 x 6320 pixels whose small scans repeat 1,000
// times (a small file, minutes of decoding): a SIGTERM right after its
// hand-over ends Kestrin at once, and restarted, Kestrin ends the two-copy
// job at its label check, before any disc moves, saying why; SIGTERM ends it
// at once again.
TEST_F(PrinterCycle, AJpegOfRepeatedScansEndsItsJobAtTheLabelCheckAndNeverHoldsKestrin) {
  testenv::JpegShape shape;
  shape.progressive = true;
  shape.scans = 1000;
  shape.quality = 50;
  const fs::path scans = design_.parent_path() / "scans.jpg";
  ASSERT_TRUE(plat::atomicReplace(scans, testenv::jpegOf(testenv::quarters(6320, 6320), shape)));
  addDiscs(4);
  startHarnel();
  startKestrin();
  submitLabelled(2, "Scans", scans);
  EXPECT_EQ(kestrin_.stop({}, 10s), 0);  // SIGTERM
  startKestrin();
  std::optional<kestrin::JobRecord> r;
  ASSERT_TRUE(waitWhileClearingRejects(
      [&] {
        r = stateOf("Scans");
        return r && r->status() == kestrin::JobStatus::Aborted;
      },
      120s));
  EXPECT_EQ(r->nDoneDiscs, 0);
  // The state is saved before the reason reaches the day log.
  EXPECT_TRUE(testenv::waitFor(
      [&] {
        return kestrinDayLog().find("the JPEG picture has more than 100 scans") != std::string::npos;
      },
      30s));
  EXPECT_TRUE(rejected_.empty());
  EXPECT_EQ(world_->discCount(kInput), 4u);
  EXPECT_EQ(kestrin_.stop({}, 10s), 0);
}

// A phone's picture stores its pixels as the sensor lay and says in its Exif
// block how to turn them: the label is printed upright.
TEST_F(PrinterCycle, AJpegLabelTurnedByItsExifOrientationPrintsUpright) {
  const QImage upright = testenv::quarters(400, 400);
  testenv::JpegShape shape;
  shape.exifOrientation = 6;
  const fs::path photo = design_.parent_path() / "photo.jpg";
  ASSERT_TRUE(plat::atomicReplace(photo, testenv::jpegOf(testenv::storedAs(upright, 6), shape)));
  addDiscs(2);
  startHarnel();
  startKestrin();
  submitLabelled(1, "Photo", photo);
  ASSERT_TRUE(waitWhileClearingRejects([&] { return finishedWith("Photo", 1); }, 120s));
  const auto discs = world_->discsIn(kOutput);
  ASSERT_EQ(discs.size(), 1u);
  const QImage printed(QString::fromStdString((discs[0].folder / sim::kLabelFile).string()));
  ASSERT_EQ(printed.size(), upright.size());
  EXPECT_EQ(testenv::quarterColours(printed), "rgbw");
}

// A Printer-Writer robot's printer takes its discs from the input bin: a
// labelled job there would print blanks and leave its burned discs in the
// writers. It ends before any disc moves, saying why; a plain job runs.
TEST_F(PrinterCycle, ALabelledJobOnAPrinterWriterRobotEndsBeforeADiscMovesAndAPlainOneRuns) {
  reshapeWorld([](sim::RobotConfig& robot) { robot.type = 5; });
  addDiscs(4);
  startHarnel();
  startKestrin();
  submitLabelled(2, "Labelled");
  submit(2, "Plain");
  ASSERT_TRUE(waitWhileClearingRejects([&] { return finishedWith("Plain", 2); }, 120s));
  const auto r = stateOf("Labelled");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status(), kestrin::JobStatus::Aborted);
  EXPECT_EQ(r->nDoneDiscs, 0);
  EXPECT_NE(kestrinDayLog().find("[Printer-Writer] cannot print the labels"), std::string::npos);
  EXPECT_TRUE(rejected_.empty());
  EXPECT_EQ(world_->discCount(kInput), 2u);
  EXPECT_EQ(world_->discCount(kPrinterPlace), 0u);
  expectGoodCopies(2);
  for (const auto& disc : world_->discsIn(kOutput))
    EXPECT_FALSE(sim::readLabelFacts(disc.folder)) << disc.serial;
}

TEST_F(PrinterCycle, BurnsThatEndWhileKestrinIsGoneArePrintedOnceBeforeTheOutputBin) {
  killKestrinWhileBurning(true);
}

TEST_F(PrinterCycle, BurnsThatEndAfterKestrinStartedAgainArePrintedOnceBeforeTheOutputBin) {
  killKestrinWhileBurning(false);
}

}  // namespace
