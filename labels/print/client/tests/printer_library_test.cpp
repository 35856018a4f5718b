// The printer library as the label programs hold it: a program that closes
// while a print runs leaves no print at work behind it.
#include "labels/print/client/printer_library.h"

#include <gtest/gtest.h>

#include <QImage>
#include <memory>

#include "devices/printlib/printlib.h"
#include "devices/sim/world.h"
#include "tests/support/listener.h"
#include "tests/support/test_env.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* kPrinter = "Velmora Disc Printer (simulated)";

// A label bitmap on a disc in a printer that never ends a print.
std::filesystem::path hangingPrint() {
  testenv::qtApp();
  EXPECT_TRUE(sim::World::create(sim::worldFolder(), sim::defaultRobots(), true));
  const auto world = sim::World::open();
  EXPECT_TRUE(world);
  const sim::Place printer = sim::Place::printer(1, 1);
  world->addDiscs(sim::Place::inputBin(1, 1), 1, [] { return sim::Medium::blankDisc(5); });
  EXPECT_EQ(world->move(sim::Place::inputBin(1, 1), printer), sim::MoveResult::Ok);
  EXPECT_TRUE(world->setFault("PrintHangs", "1"));
  const std::filesystem::path bitmap = testenv::root() / "label.bmp";
  QImage label(64, 64, QImage::Format_RGB32);
  label.fill(Qt::red);
  EXPECT_TRUE(label.save(QString::fromStdString(bitmap.string()), "BMP"));
  return bitmap;
}

// A print whose printer never answers runs until the library's time limit;
// its owner's close cancels it at once, and no message reaches the owner.
TEST(PrinterLibrary, AClosingOwnerCancelsThePrintsItStarted) {
  const std::filesystem::path bitmap = hangingPrint();
  int heard = 0;
  auto library = std::make_unique<labels::PrinterLibrary>([&](int, int, int) { ++heard; });
  const int session = library->print(kPrinter, bitmap, 2);
  ASSERT_GE(session, 1);
  library.reset();
  char why[64] = {};
  EXPECT_TRUE(testenv::waitFor(
      [&] { return ZR_Prns_GetMessage(session, why, sizeof why) == ZR_PRN_CANCELED; }, 20s));
  EXPECT_STREQ(why, "the print was canceled by its caller");
  QCoreApplication::processEvents();
  EXPECT_EQ(heard, 0);
}

// A print its owner gives up is canceled at once; its end reaches the owner.
TEST(PrinterLibrary, AGivenUpPrintEndsCanceled) {
  const std::filesystem::path bitmap = hangingPrint();
  int end = 0;
  labels::PrinterLibrary library([&](int, int message, int value) {
    if (message == ZR_PRN_MSG_END) end = value;
  });
  const int session = library.print(kPrinter, bitmap, 2);
  ASSERT_GE(session, 1);
  library.cancel(session);
  EXPECT_TRUE(testenv::waitFor(
      [&] {
        QCoreApplication::processEvents();
        return end != 0;
      },
      20s));
  EXPECT_EQ(end, ZR_PRN_CANCELED);
}

}  // namespace
