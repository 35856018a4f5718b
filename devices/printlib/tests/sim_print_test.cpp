// The printer library on the simulated world: the label lands on the disc in
// the printer, moved by the robot's calibration; every print ends once, also
// on faults and without a disc; refusals come back at once.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cstdlib>

#include "devices/printlib/paper_source.h"
#include "devices/printlib/printer_bindings.h"
#include "devices/printlib/printlib.h"
#include "devices/printlib/tests/callback_recorder.h"
#include "devices/printlib/tests/label_bitmap.h"
#include "devices/sim/printing.h"
#include "devices/sim/world.h"
#include "platform/core/files.h"
#include "platform/registry/registry.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;
using plibtest::Recorder;
using namespace std::chrono_literals;

// Prints through the library's public calls on a simulated robot and checks both what the caller
// hears and what ends up on the disc. SetUp builds the world, puts a disc in the printer,
// registers the robot's devices and writes the marked bitmap. A test then calls print(), which
// returns a session number or a refusal code, waits on its Recorder for the end, and reads the
// label facts from the disc's folder. Discs are looked up by serial, because several tests move
// them while or before printing.
constexpr const char* kPrinter = "Velmora Disc Printer (simulated)";
// SetUp creates this key with the robot's devices below it; the values Left and Top under Printer1
// are the calibration.
constexpr const char* kRobotKey = "SOFTWARE\\Velmora Systems\\ZRRoboter\\10000000000001";

// Widens char by char, which is right for ASCII only: a UTF-8 sequence would become several wrong
// characters. Device names and paths in these tests have to keep to that.
std::u16string u16(const std::string& text) { return std::u16string(text.begin(), text.end()); }

class SimPrinting : public ::testing::Test {
 protected:
  void SetUp() override {
    // No CUPS scheduler in these tests: a name the world lacks finds nothing.
    setenv("CUPS_SERVER", (testenv::root() / "no-cups.sock").c_str(), 1);
    auto robots = sim::defaultRobots();
    // Adds the two printers that the type and refusal tests ask for: one reached by name or as
    // drive P:, and one of type 0, which can't print labels.
    robots[0].printers.push_back(sim::PrinterConfig{"Drive Printer", 'P', 1, 2});
    robots[0].printers.push_back(sim::PrinterConfig{"Plain Printer", 0, 1, 3, 0});
    robots[0].writers[1].printerType = 1;  // F: prints labels itself
    ASSERT_TRUE(sim::World::create(sim::worldFolder(), robots, true));
    world = *sim::World::open();
    // Three blank discs of type 5: one goes to the printer now, and two stay in the bin for tests
    // that need another.
    world->addDiscs(sim::Place::inputBin(1, 1), 3, [] { return sim::Medium::blankDisc(5); });
    ASSERT_EQ(world->move(sim::Place::inputBin(1, 1), printer), sim::MoveResult::Ok);
    // Kept because the disc may leave the printer during a test, when topDisc(printer) would no
    // longer find it.
    serial = world->topDisc(printer)->serial;

    auto robot = plat::RegistryKey::create(plat::RegRoot::CurrentUser, kRobotKey);
    ASSERT_TRUE(robot);
    robot->createSubkey("Writer1")->setString("", "E: VELMORA SIM-DVDRW");
    // The key stays open in the fixture so that a test can add its offsets before it prints.
    calibration = robot->createSubkey("Printer1");
    calibration->setString("", kPrinter);

    bitmap = testenv::root() / "label~.bmp";
    ASSERT_TRUE(plibtest::writeMarkedBitmap(bitmap));
  }

  // Starts a print with the recorder as the callback's context, the same pointer that
  // ZR_Prns_Forget takes later. A result of 1 or more is a session; an empty file means the marked
  // bitmap.
  int print(const std::string& device, Recorder& recorder, const fs::path& file = {},
            int quality = 2) {
    const auto path = u16((file.empty() ? bitmap : file).string());
    return ZR_Prns_Print(u16(device).c_str(), path.c_str(), quality, &recorder,
                         &Recorder::callback);
  }
  // Looks the disc up afresh on each call, so the folder is right wherever the disc has moved. The
  // serial must be known to the world, as the result is used unchecked.
  fs::path discFolder() { return world->findDisc(serial)->folder; }

  std::optional<sim::World> world;
  const sim::Place printer = sim::Place::printer(1, 1);
  std::string serial;
  std::optional<plat::RegistryKey> calibration;
  fs::path bitmap;
};

// Before a disc moves a caller asks whether a printer can print as it is
// named: a printer of the world can; one that printers.ini binds to a CUPS
// queue, or a name the world lacks, cannot while no CUPS scheduler answers,
// and the reason names the binding and the queue.
TEST_F(SimPrinting, APrinterBoundToAQueueWithoutASchedulerCannotPrint) {
  EXPECT_EQ(plib::printerProblem(kPrinter), "");
  // Written only after the first check, because the binding changes the answer for the very same
  // printer name.
  ASSERT_TRUE(plat::atomicReplace(plat::configFolder() / "printers.ini",
                                  std::string("[") + kPrinter + "]\nQueue=GoneQueue\n"));
  const std::string bound = plib::printerProblem(kPrinter);
  EXPECT_NE(bound.find("printers.ini"), std::string::npos) << bound;
  EXPECT_NE(bound.find("[GoneQueue]"), std::string::npos) << bound;
  EXPECT_NE(bound.find("no CUPS scheduler answers"), std::string::npos) << bound;
  EXPECT_NE(plib::printerProblem("No Such Printer"), "");
}

// Left and Top are in tenths of a millimetre. At 300 dpi a millimetre is 11.81 pixels, so 50 gives
// 5 * 11.81 = 59 to the right and -30 gives 3 * 11.81 = 35 upwards, which is negative as y grows
// downwards.
TEST_F(SimPrinting, PrintsOnTheDiscMovedByTheCalibration) {
  calibration->setString("Left", "50");  // 5 mm right: 59 pixels
  calibration->setString("Top", "-30");  // 3 mm up: 35 pixels
  Recorder recorder;
  const int session = print(kPrinter, recorder, {}, 3);
  ASSERT_GE(session, 1);
  ASSERT_TRUE(recorder.waitForEnd());

  const auto seen = recorder.taken();
  ASSERT_GE(seen.size(), 2u);
  // Starts below zero so that a first progress of 0 passes; after that progress may repeat but not
  // fall. The loop leaves out the last message, which is the end.
  int last = -1;
  for (std::size_t i = 0; i + 1 < seen.size(); ++i) {
    EXPECT_EQ(seen[i].message, ZR_PRN_MSG_PROGRESS);
    EXPECT_GE(seen[i].value, last);
    last = seen[i].value;
  }
  EXPECT_EQ(last, 100);
  EXPECT_EQ(seen.back().session, session);
  EXPECT_EQ(seen.back().value, ZR_PRN_COMPLETED);

  const auto facts = sim::readLabelFacts(discFolder());
  ASSERT_TRUE(facts);
  EXPECT_EQ(facts->printer, kPrinter);
  EXPECT_EQ(facts->quality, 3);
  EXPECT_EQ(facts->source, bitmap.string());
  EXPECT_EQ(facts->offsetX, 59);
  EXPECT_EQ(facts->offsetY, -35);
  QImage label(QString::fromStdString((discFolder() / sim::kLabelFile).string()));
  ASSERT_EQ(label.width(), plibtest::kSide);
  const int x = plibtest::kMarkCentreX, y = plibtest::kMarkCentreY;
  // The block's centre moves from (1020, 720) to (1079, 685). The block is 40 pixels wide, so a
  // shift of 59 clears its old centre, and the white pixel checked next proves that it moved and
  // wasn't drawn twice.
  EXPECT_EQ(QColor(label.pixel(x + 59, y - 35)), QColor(Qt::black));
  EXPECT_EQ(QColor(label.pixel(x, y)), QColor(Qt::white));  // where it would lie uncalibrated
  EXPECT_EQ(qAlpha(label.pixel(plibtest::kSide / 2, plibtest::kSide / 2)), 0);  // the centre blank
  EXPECT_EQ(qAlpha(label.pixel(5, 5)), 0);                                      // outside the disc
  EXPECT_EQ(sim::readMedium(discFolder())->type, 5);  // the disc's facts stay

  // The command-line program runs as a process of its own, so this shows that the print was stored
  // in the world and isn't just known to this process.
  const auto shown = testenv::run(testenv::program("velmora-sim"), {"show", serial});
  EXPECT_NE(shown.out.find("printed by \"" + std::string(kPrinter) + "\""), std::string::npos);
  EXPECT_NE(shown.out.find((discFolder() / sim::kLabelFile).string()), std::string::npos);
  const auto status = testenv::run(testenv::program("velmora-sim"), {"status"});
  EXPECT_NE(status.out.find(", printed"), std::string::npos);
}

// Every way a started print can go wrong ends it exactly once, and leaves
// the disc unprinted.
TEST_F(SimPrinting, EveryStartedPrintEndsOnce) {
  struct Case {
    const char* name;
    // Runs after the loop has put a disc in the printer, and just before the print, so a case can
    // take the disc away or set a fault.
    std::function<void()> arrange;
    int expected;
  };
  const fs::path notAnImage = testenv::root() / "broken.bmp";
  ASSERT_TRUE(plat::atomicReplace(notAnImage, "not a bitmap"));
  // Declared before the cases because the last one captures it by reference and sets it; left
  // empty, print() uses the marked bitmap.
  fs::path file;
  const std::vector<Case> cases = {
      {"no disc in the printer", [&] { world->move(printer, sim::Place::outputBin(1, 1)); },
       ZR_PRN_PRINT_FAILED},
      {"the printer fails", [&] { world->setFault("PrintFails", "1"); }, ZR_PRN_PRINT_FAILED},
      {"canceled at the printer",
       [&] { world->setFault(std::string("PrintCanceled.") + kPrinter, "1"); }, ZR_PRN_CANCELED},
      {"never answers", [&] { world->setFault("PrintHangs", "1"); }, ZR_PRN_CANCELED},
      {"the bitmap is no image", [&] { file = notAnImage; }, ZR_PRN_PRINT_FAILED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world->clearFault("");
    // A file set by one case must not carry over into the next.
    file.clear();
    // The first case sends its disc to the output bin, so the next one needs a new disc from the
    // input bin.
    if (!world->topDisc(printer)) world->move(sim::Place::inputBin(1, 1), printer);
    // Taken before arrange(), which may move the disc; the label check at the end then still finds
    // the right one.
    const std::string disc = world->topDisc(printer)->serial;
    c.arrange();
    Recorder recorder;
    ASSERT_GE(print(kPrinter, recorder, file), 1);
    ASSERT_TRUE(recorder.waitForEnd(10s));
    // Lets callbacks already on their way arrive first, so a second end would be counted.
    plibtest::deliveredSoFar();
    EXPECT_EQ(recorder.ends(), 1);
    EXPECT_EQ(recorder.taken().back().value, c.expected);
    EXPECT_FALSE(sim::readLabelFacts(world->findDisc(disc)->folder));
  }
}

TEST_F(SimPrinting, ADiscThatLeavesDuringThePrintStaysUnprinted) {
  Recorder recorder;
  ASSERT_GE(print(kPrinter, recorder), 1);
  // The first message shows that the print is under way; moving the disc earlier would test a
  // print without a disc instead.
  ASSERT_TRUE(testenv::waitFor([&] { return !recorder.taken().empty(); }, 5s));
  ASSERT_EQ(world->move(printer, sim::Place::outputBin(1, 1)), sim::MoveResult::Ok);
  ASSERT_TRUE(recorder.waitForEnd());
  EXPECT_EQ(recorder.taken().back().value, ZR_PRN_PRINT_FAILED);
  EXPECT_FALSE(sim::readLabelFacts(discFolder()));
  // The text must show "disc left" within its first 63 characters, as the buffer also holds the
  // terminating zero.
  char why[64];
  EXPECT_EQ(ZR_Prns_GetMessage(recorder.taken().back().session, why, sizeof why),
            ZR_PRN_PRINT_FAILED);
  EXPECT_NE(std::string(why).find("disc left"), std::string::npos);
}

TEST_F(SimPrinting, RefusalsComeBackAtOnceWithoutACallback) {
  Recorder recorder;
  EXPECT_EQ(print(kPrinter, recorder, testenv::root() / "missing.bmp"), ZR_PRN_FILE_ERROR);
  EXPECT_EQ(print("Plain Printer", recorder), ZR_PRN_NOT_SUPPORTED);  // Type=0
  EXPECT_EQ(print("No such printer", recorder), ZR_PRN_NOT_SUPPORTED);
  EXPECT_EQ(print("", recorder), ZR_PRN_NOT_SUPPORTED);
  // Comes last, since the fault concerns the whole robot: the printer that works in the other
  // tests is now refused with a device error.
  world->setFault("Unplugged.1", "1");
  EXPECT_EQ(print(kPrinter, recorder), ZR_PRN_DEVICE_ERROR);
  plibtest::deliveredSoFar();
  EXPECT_TRUE(recorder.taken().empty());
}

TEST_F(SimPrinting, PrinterTypesComeFromTheWorld) {
  const auto type = [](const std::string& device) {
    return ZR_Prns_GetPrinterType(u16(device).c_str());
  };
  EXPECT_EQ(type(kPrinter), ZR_PRN_TYPE_DIRECT);
  // Device names match without regard to case.
  EXPECT_EQ(type("velmora disc printer (SIMULATED)"), ZR_PRN_TYPE_DIRECT);
  EXPECT_EQ(type("Drive Printer"), ZR_PRN_TYPE_DRIVE);
  EXPECT_EQ(type("P:"), ZR_PRN_TYPE_DRIVE);
  // Follows from SetUp, which gives the second writer a printer type; E: has none and stays
  // unknown below.
  EXPECT_EQ(type("F:"), ZR_PRN_TYPE_DRIVE);
  EXPECT_EQ(type("E:"), ZR_PRN_TYPE_UNKNOWN);  // a writer that prints nothing
  EXPECT_EQ(type("Plain Printer"), ZR_PRN_TYPE_UNKNOWN);
  EXPECT_EQ(type("NoSuchQueue"), ZR_PRN_TYPE_UNKNOWN);
  EXPECT_EQ(plib::useDiscTrayPaperSource(kPrinter), plib::PaperSourceResult::DiscTray);
  EXPECT_EQ(plib::useDiscTrayPaperSource("NoSuchQueue"), plib::PaperSourceResult::NoSuchPrinter);
}

TEST_F(SimPrinting, AWriterThatPrintsLabelsPrintsOnTheDiscInItsDrive) {
  // Takes a second disc from the bin, so the one in the printer stays where it is and can't be
  // mistaken for the printed one.
  ASSERT_EQ(world->move(sim::Place::inputBin(1, 1), sim::Place::writer('F')), sim::MoveResult::Ok);
  Recorder recorder;
  ASSERT_GE(print("F:", recorder), 1);
  ASSERT_TRUE(recorder.waitForEnd());
  EXPECT_EQ(recorder.taken().back().value, ZR_PRN_COMPLETED);
  const auto facts = sim::readLabelFacts(world->topDisc(sim::Place::writer('F'))->folder);
  ASSERT_TRUE(facts);
  // The facts record the device as the caller named it, here a drive letter.
  EXPECT_EQ(facts->printer, "F:");
}

TEST_F(SimPrinting, AForgottenContextIsNeverCalled) {
  Recorder recorder;
  const int session = print(kPrinter, recorder);
  ASSERT_GE(session, 1);
  ZR_Prns_Forget(&recorder);
  // Counted after the call to forget, not assumed to be zero: progress may have arrived between
  // the start of the print and that call.
  const std::size_t before = recorder.taken().size();
  // Forgetting a context silences the callbacks but doesn't stop the print, so the label still
  // reaches the disc.
  ASSERT_TRUE(testenv::waitFor([&] { return sim::readLabelFacts(discFolder()).has_value(); }, 5s));
  // The print has ended, and what it reported has gone out.
  char why[64];
  ASSERT_TRUE(testenv::waitFor(
      [&] { return ZR_Prns_GetMessage(session, why, sizeof why) == ZR_PRN_COMPLETED; }, 5s));
  // Without this a callback still on its way could arrive after the comparison and go unnoticed.
  plibtest::deliveredSoFar();
  EXPECT_EQ(recorder.taken().size(), before);
}

}  // namespace
