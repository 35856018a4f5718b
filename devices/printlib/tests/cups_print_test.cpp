// The printer library on CUPS, against a scheduler of the test's own with
// file-backed queues: the label reaches the queue from the disc tray with the
// calibration applied, job states become the end codes, and the paper source
// is the user's own lpoptions default.
#include <cups/cups.h>
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include "devices/printlib/paper_source.h"
#include "devices/printlib/printer_bindings.h"
#include "devices/printlib/printlib.h"
#include "devices/printlib/tests/callback_recorder.h"
#include "devices/printlib/tests/label_bitmap.h"
#include "devices/printlib/tests/private_cups.h"
#include "platform/core/files.h"
#include "tests/support/printed_label.h"
#include "tests/support/sim_world.h"
#include "platform/registry/registry.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using plibtest::Recorder;

// Most of these tests send a marked bitmap through ZR_Prns_Print and wait on a Recorder until the
// library's callback thread has delivered the end message. They then read back the files the
// private scheduler left, the printed document and the job options, and compare them with the
// calibration and binding set up before. The fixture starts a scheduler for each test and skips
// the test where none can run; the last test needs no scheduler and works on the user's lpoptions
// file alone.
std::u16string u16(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// A file that cannot be read counts as empty, so a missing output fails the comparison that
// follows instead of stopping the test program.
std::string fileText(const fs::path& file) { return plat::readFile(file).value_or(""); }

class CupsPrinting : public ::testing::Test {
 protected:
  void SetUp() override {
    cups = std::make_unique<plibtest::PrivateCups>();
    if (!cups->running()) GTEST_SKIP() << "no CUPS scheduler can run here: " << cups->whyNot();
    bitmap = testenv::root() / "label~.bmp";
    ASSERT_TRUE(plibtest::writeMarkedBitmap(bitmap));
  }

  // The recorder is the callback's context and usually lives on the test's stack, so a test has to
  // see the end message before it returns.
  int print(const std::string& queue, Recorder& recorder, int quality = 2) {
    return ZR_Prns_Print(u16(queue).c_str(), u16(bitmap.string()).c_str(), quality, &recorder,
                         &Recorder::callback);
  }

  // Cancels every job still active on the queue, as a user would at the
  // printer's own queue.
  static bool cancelActiveJobs(const std::string& queue) {
    cups_job_t* jobs = nullptr;
    // The 0 asks for the jobs of all users, not just the caller's own. On an error the count is
    // negative, so nothing is canceled and the result is false.
    const int count =
        cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.c_str(), 0, CUPS_WHICHJOBS_ACTIVE);
    // The last argument, 0, cancels without purging, so the job stays known to the scheduler as
    // canceled and the library can still read that state.
    for (int i = 0; i < count; ++i) cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.c_str(), jobs[i].id, 0);
    cupsFreeJobs(count, jobs);
    return count > 0;
  }

  std::unique_ptr<plibtest::PrivateCups> cups;
  fs::path bitmap;
};

TEST_F(CupsPrinting, PrintsALabelToAFileBackedQueueFromTheDiscTray) {
  auto robot = plat::RegistryKey::create(plat::RegRoot::CurrentUser,
                                         "SOFTWARE\\Velmora Systems\\ZRRoboter\\20000000000002");
  auto printer = robot->createSubkey("Printer1");
  printer->setString("", "DiscPrinter");
  printer->setString("Left", "-50");  // 5 mm left: 59 pixels

  EXPECT_EQ(ZR_Prns_GetPrinterType(u"DiscPrinter"), ZR_PRN_TYPE_DIRECT);
  EXPECT_EQ(ZR_Prns_GetPrinterType(u"NoSuchQueue"), ZR_PRN_TYPE_UNKNOWN);

  Recorder recorder;
  const int session = print("DiscPrinter", recorder, 3);
  ASSERT_GE(session, 1);
  ASSERT_TRUE(recorder.waitForEnd(30s));
  const auto seen = recorder.taken();
  EXPECT_EQ(seen.back().session, session);
  EXPECT_EQ(seen.back().value, ZR_PRN_COMPLETED);
  EXPECT_EQ(recorder.ends(), 1);
  // The size is checked first because the index below would wrap around with a single message. The
  // last report before the end has to be the full 100 percent.
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen[seen.size() - 2].message, ZR_PRN_MSG_PROGRESS);
  EXPECT_EQ(seen[seen.size() - 2].value, 100);

  QImage printed;
  ASSERT_TRUE(printed.loadFromData(QByteArray::fromStdString(fileText(cups->output("DiscPrinter"))),
                                   "PNG"));
  // The mark moves by 5 mm on a label of 1417 pixels over 120 mm: 5 * 1417 / 120 is 59.04, so its
  // centre is looked for 59 pixels to the left.
  EXPECT_EQ(printed.width(), plibtest::kSide);
  EXPECT_EQ(QColor(printed.pixel(plibtest::kMarkCentreX - 59, plibtest::kMarkCentreY)),
            QColor(Qt::black));
  // Neither a binding nor a user default was set here, so the disc source comes from the queue's
  // own trays. Quality 3, the best, goes out as the CUPS value 5.
  const std::string options = fileText(cups->options("DiscPrinter"));
  EXPECT_NE(options.find("media-source=disc"), std::string::npos) << options;
  EXPECT_NE(options.find("print-quality=5"), std::string::npos) << options;
}

// A robot's printer bound to a queue in printers.ini: the label goes there,
// not to the simulated printer of that name, with the binding's media source,
// at the robot's calibrated offset, on a page of the disc's size at the
// resolution that puts the label over the disc.
TEST_F(CupsPrinting, ABoundPrinterPrintsOnItsQueueAtTheDiscsSize) {
  const sim::World world = testenv::freshWorld();  // it has a printer of that name
  const std::string printer = "Velmora Disc Printer (simulated)";
  auto robot = plat::RegistryKey::create(plat::RegRoot::CurrentUser,
                                         "SOFTWARE\\Velmora Systems\\ZRRoboter\\20000000000003");
  auto key = robot->createSubkey("Printer1");
  key->setString("", printer);
  key->setString("Left", "30");
  key->setString("Top", "-20");
  // An ASSERT inside a lambda leaves only the lambda: a failed write is recorded, but the test
  // runs on.
  const auto bind = [](const std::string& text) {
    ASSERT_TRUE(plat::atomicReplace(plat::configFolder() / "printers.ini", text));
  };
  // The section differs from the device name in case, and tray-1 is not the tray the library would
  // pick by itself, so a match proves both the name rule and MediaSource.
  bind("[velmora disc printer (SIMULATED)]\nQueue=DiscPrinter\nMediaSource=tray-1\n");

  EXPECT_EQ(ZR_Prns_GetPrinterType(u16(printer).c_str()), ZR_PRN_TYPE_DIRECT);
  Recorder recorder;
  ASSERT_GE(ZR_Prns_Print(u16(printer).c_str(), u16(bitmap.string()).c_str(), 2, &recorder,
                          &Recorder::callback),
            1);
  ASSERT_TRUE(recorder.waitForEnd(30s));
  EXPECT_EQ(recorder.taken().back().value, ZR_PRN_COMPLETED);

  const auto jobs = cups->jobs("DiscPrinter");
  ASSERT_EQ(jobs.size(), 1u);
  QImage printed;
  // Both images are compared in one pixel format, so the format in which the PNG was stored does
  // not decide the result.
  ASSERT_TRUE(printed.loadFromData(QByteArray::fromStdString(fileText(jobs[0].document)), "PNG"));
  EXPECT_TRUE(printed.convertToFormat(QImage::Format_ARGB32) ==
              testenv::printedLabelImage(bitmap, printer));
  // Left 30 is 3 mm, or 35.4 pixels to the right, and Top -20 is 2 mm, or 23.6 pixels up; rounded,
  // that gives 35 and 24.
  EXPECT_EQ(QColor(printed.pixel(plibtest::kMarkCentreX + 35, plibtest::kMarkCentreY - 24)),
            QColor(Qt::black));
  // 1417 pixels over 120 mm: 11808 dots a metre, 300 dpi.
  EXPECT_EQ(printed.dotsPerMeterX(), 11808);
  EXPECT_EQ(printed.dotsPerMeterY(), 11808);
  const std::string options = fileText(jobs[0].options);
  EXPECT_NE(options.find("media-source=tray-1"), std::string::npos) << options;
  EXPECT_NE(options.find("PageSize=Disc120"), std::string::npos) << options;
  EXPECT_NE(options.find("ppi=300"), std::string::npos) << options;
  EXPECT_NE(options.find("print-scaling=none"), std::string::npos) << options;

  // (The simulated printer of that name holds no disc: a print there would
  // have failed.) A binding to a queue the scheduler lacks wins over the
  // simulated printer too: the name is no printer any more.
  EXPECT_EQ(plib::printerProblem(printer), "");
  // The file is rewritten while the library is in use, so the checks below also show that a
  // changed binding takes effect without a restart.
  bind("[Velmora Disc Printer (simulated)]\nQueue=NoSuchQueue\n");
  EXPECT_EQ(ZR_Prns_GetPrinterType(u16(printer).c_str()), ZR_PRN_TYPE_UNKNOWN);
  // Asked before a disc moves, it says why.
  const std::string why = plib::printerProblem(printer);
  EXPECT_NE(why.find("has no queue named NoSuchQueue"), std::string::npos) << why;
}

TEST_F(CupsPrinting, JobStatesBecomeTheEndCodes) {
  struct Case {
    const char* queue;
    bool cancelAtThePrinter;
    int expected;
  };
  const Case cases[] = {
      {"FailingPrinter", false, ZR_PRN_PRINT_FAILED},  // the job is aborted
      {"SlowPrinter", true, ZR_PRN_CANCELED},
      {"NoSuchQueue", false, ZR_PRN_PRINT_FAILED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.queue);
    Recorder recorder;
    const int session = print(c.queue, recorder);
    // Even the missing queue gets a session number, because the print call does not wait for the
    // scheduler; the failure arrives as the end message.
    ASSERT_GE(session, 1);
    if (c.cancelAtThePrinter) {
      // The job appears only after the library's thread has composed and sent the label, so the
      // cancel is tried again until an active job is found.
      ASSERT_TRUE(testenv::waitFor([&] { return cancelActiveJobs(c.queue); }, 10s));
    }
    ASSERT_TRUE(recorder.waitForEnd(30s));
    // A second end might still be queued when the first one arrives. A marker session is run
    // through the same queue, so the count below would include it.
    plibtest::deliveredSoFar();
    EXPECT_EQ(recorder.ends(), 1);
    EXPECT_EQ(recorder.taken().back().value, c.expected);
    char why[128];
    ZR_Prns_GetMessage(session, why, sizeof why);
    EXPECT_NE(std::string(why).find(c.queue), std::string::npos) << why;
  }
}

TEST_F(CupsPrinting, TheDiscTrayBecomesTheUsersOwnDefaultSource) {
  const fs::path user = plib::userLpoptionsPath();
  // This is checked before anything is written, so the test stops rather than change an lpoptions
  // file outside its own folder.
  ASSERT_EQ(user, testenv::root() / "home/.cups/lpoptions");
  fs::create_directories(user.parent_path());
  // The file holds an older InputSlot choice for the queue, an instance of the same queue and
  // another printer, to show which of them the call changes.
  ASSERT_TRUE(plat::atomicReplace(user,
                                  "Default DiscPrinter InputSlot=Tray1 copies=2\n"
                                  "Dest DiscPrinter/proof media-source=tray-1\n"
                                  "Dest PaperPrinter media-source=tray-1\n"));
  const std::string system = fileText("/etc/cups/lpoptions");

  EXPECT_EQ(plib::useDiscTrayPaperSource("DiscPrinter"), plib::PaperSourceResult::DiscTray);
  EXPECT_EQ(plib::userInputSlot("DiscPrinter"), "disc");
  // The old InputSlot is replaced by media-source at the end of the line, while the Default word,
  // the copies option and the other two lines stay as they were.
  EXPECT_EQ(fileText(user),
            "Default DiscPrinter copies=2 media-source=disc\n"
            "Dest DiscPrinter/proof media-source=tray-1\n"
            "Dest PaperPrinter media-source=tray-1\n");
  EXPECT_EQ(plib::useDiscTrayPaperSource("DiscPrinter"), plib::PaperSourceResult::DiscTray);
  // A queue without a disc tray is reported as such, and its existing default is left alone.
  EXPECT_EQ(plib::useDiscTrayPaperSource("PaperPrinter"), plib::PaperSourceResult::NoDiscTray);
  EXPECT_EQ(plib::userInputSlot("PaperPrinter"), "tray-1");
  EXPECT_EQ(plib::useDiscTrayPaperSource("NoSuchQueue"), plib::PaperSourceResult::NoSuchPrinter);
  EXPECT_EQ(fileText("/etc/cups/lpoptions"), system);
}

TEST(PaperSource, ChoosesTheDiscTrayAndKeepsOtherOptions) {
  // A source named disc wins over manual wherever it stands in the list; manual is taken when no
  // disc tray is offered, and auto is not taken at all.
  EXPECT_EQ(plib::discTraySource({"tray-1", "disc", "manual"}), "disc");
  EXPECT_EQ(plib::discTraySource({"tray-1", "cd-tray"}), "cd-tray");
  EXPECT_EQ(plib::discTraySource({"tray-1", "manual"}), "manual");
  EXPECT_FALSE(plib::discTraySource({"tray-1", "auto"}));
  EXPECT_TRUE(plib::sameSource("CDTray", "cd-tray"));
  EXPECT_FALSE(plib::sameSource("tray-1", "disc"));

  // A file left by an earlier test would answer the next check, so it is removed first.
  fs::remove(plib::userLpoptionsPath());
  EXPECT_FALSE(plib::userInputSlot("Q"));
  fs::create_directories(plib::userLpoptionsPath().parent_path());
  ASSERT_TRUE(plat::atomicReplace(plib::userLpoptionsPath(),
                                  "Dest Q job-sheets=none Title=\"a \\\"b\\\" c\"\n"));
  // The lower-case q has to find the line of Q, and the escaped quotes in Title must survive the
  // rewrite.
  ASSERT_TRUE(plib::setUserInputSlot("q", "disc"));
  EXPECT_EQ(plib::userInputSlot("Q"), "disc");
  EXPECT_EQ(fileText(plib::userLpoptionsPath()),
            "Dest Q job-sheets=none Title=\"a \\\"b\\\" c\" media-source=disc\n");
  // A queue without a line of its own gets one, and the setting of Q is not disturbed.
  ASSERT_TRUE(plib::setUserInputSlot("Other", "manual"));
  EXPECT_EQ(plib::userInputSlot("Other"), "manual");
  EXPECT_EQ(plib::userInputSlot("Q"), "disc");
}

}  // namespace
