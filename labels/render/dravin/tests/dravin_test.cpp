// The render helper: its command line, the disc it cuts, and its runs as
// the launcher and a caller start it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "labels/render/dravin/disc_shape.h"
#include "labels/render/dravin/helper_arguments.h"
#include "labels/render/dravin/helper_run.h"
#include "labels/render/engine/bmp_file.h"
#include "labels/render/engine/tests/ink.h"
#include "platform/registry/registry.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;
using namespace dravin;
using ulvic::testing::inkBox;
using ulvic::testing::near;

namespace {

// Checks the helper both by direct calls to the parser and the cutter and by whole runs of the
// built program, judged by exit code, output file and registry entries. The pictures are of one
// solid colour, so white in a result can only come from the cut. The test process and the started
// helper see the same registry: one test reads what the helper recorded, another plants a version
// key for it to find.
QImage solid(int w, int h, QRgb colour) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

// The mask drops the alpha byte, so only the three colour bytes decide what counts as white.
QRect whiteBox(const QImage& image, QRect area) {
  return inkBox(
      image, [](QRgb p) { return (p & 0xFFFFFF) == 0xFFFFFF; }, area);
}

}  // namespace

TEST(HelperArguments, PairsWithDashesBlanksAndShortForms) {
  HelperArguments a = parseHelperArguments({"-caller", "My", "Caption", "--action", "15", "-t",
                                            "/out dir/x.bmp", "-SOURCE", "/in - 1.jpg"});
  EXPECT_EQ(a.caller, "My Caption");
  EXPECT_EQ(a.action, "15");
  EXPECT_EQ(a.target, "/out dir/x.bmp");
  EXPECT_EQ(a.source, "/in - 1.jpg");
  // The unknown "-x" leaves no current field, so "ignored" goes nowhere until "-c" sets one again.
  a = parseHelperArguments({"-s", "a", "-", "b", "-x", "ignored", "-c", "c"});
  EXPECT_EQ(a.source, "a - b");  // a lone dash is part of the value
  EXPECT_EQ(a.caller, "c");
  EXPECT_TRUE(parseHelperArguments({}).target.empty());
}

TEST(DiscShape, HoleSizesAndTheRingKeepingThePicture) {
  // 17.5 % of 1417 is 247.975, which the cast cuts to 247; 21 mm of 120 comes to the same number,
  // so the next line gives 247 too.
  EXPECT_EQ(static_cast<int>(holeDiameter("15", 1417)), 247);  // 15 is not above 20
  EXPECT_EQ(static_cast<int>(holeDiameter("21", 1417)), 247);
  EXPECT_EQ(static_cast<int>(holeDiameter("40", 1200)), 400);
  // The whole part of 20.5 is 20, which is not above 20, so the default size applies.
  EXPECT_EQ(static_cast<int>(holeDiameter("20.5", 1417)), 247);
  EXPECT_EQ(static_cast<int>(holeDiameter("", 1417)), 247);
  // Numbers beyond any disc: the hole is at most the whole disc, never an
  // overflow of the pixel arithmetic.
  EXPECT_EQ(holeDiameter("99e99", 1417), 1417);
  EXPECT_EQ(holeDiameter("99e400", 1417), 1417);
  EXPECT_EQ(holeDiameter("200", 1200), 1200);
  EXPECT_EQ(static_cast<int>(holeDiameter("99999999999999999999999", 1417)), 247);  // unreadable

  ulvic::testing::ensureGuiApplication();
  EXPECT_EQ(cutDiscShape(solid(100, 100, qRgb(255, 0, 0)), "99e99").pixel(50, 20),
            qRgb(255, 255, 255));  // all hole
  // With no number given the hole is 17.5 % of 800, that is 140 pixels, and its box runs from row
  // 330 to 470 although the picture ends at row 399.
  const QImage cut = cutDiscShape(solid(800, 400, qRgb(255, 0, 0)), "");
  EXPECT_EQ(cut.pixel(0, 0), qRgb(255, 255, 255));  // outside the ellipse
  EXPECT_EQ(cut.pixel(400, 30), qRgb(255, 0, 0));   // on the ring
  // The hole (140 pixels) has its box at (c, c) = (330, 330): centred
  // across, but reaching past the bottom of a picture that is not square.
  const QRect hole = whiteBox(cut, QRect(320, 320, 160, 60));
  // The two pixels of tolerance leave room for how the edge of the circle falls on the pixel grid.
  EXPECT_NEAR(hole.top(), 331, 2);
  EXPECT_NEAR(hole.center().x(), 400, 2);
  // The hole's centre lies at row 330 + 70 = 400, so the bottom row, one above it, is still white.
  EXPECT_EQ(cut.pixel(400, 399), qRgb(255, 255, 255));
  // Red reaches all four edges, so the ellipse fills the whole picture although the corners are
  // white.
  EXPECT_EQ(inkBox(cut, near(qRgb(255, 0, 0), 0)).size(), QSize(800, 400));
}

TEST(Dravin, InstallRunRecordsItsPathAndVersion) {
  const auto run = testenv::run(testenv::program("Dravin"), {});
  EXPECT_EQ(run.exitCode, 0);
  const auto key = plat::RegistryKey::open(plat::RegRoot::CurrentUser, kHelperKey);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->getString(), testenv::program("Dravin").string());
  // Both entries hold the path: the version key is written on every run, the default value only
  // when no newer version takes over.
  EXPECT_EQ(key->openSubkey(kHelperVersion)->getString(), testenv::program("Dravin").string());
}

TEST(Dravin, CutsAPictureIntoTheTargetOrSaysItCannot) {
  const fs::path source = testenv::root() / "photo.bmp";
  std::ofstream(source, std::ios::binary) << ulvic::encodeBmp24(solid(300, 300, qRgb(0, 0, 255)));
  const fs::path target = testenv::root() / "disc out.bmp";
  auto run = testenv::run(
      testenv::program("Dravin"),
      {"-caller", "Test", "-action", "40", "-target", target.string(), "-source", source.string()});
  EXPECT_EQ(run.exitCode, 0);
  const QImage out(QString::fromStdString(target.string()));
  ASSERT_EQ(out.size(), QSize(300, 300));
  // 40 mm of 120 on 300 pixels gives a hole of 100, from 100 to 200; the next point checked is 110
  // above the centre, outside the hole's radius of 50 and inside the disc's 150.
  EXPECT_EQ(out.pixel(150, 150), qRgb(255, 255, 255));  // the 100-pixel hole
  EXPECT_EQ(out.pixel(150, 40), qRgb(0, 0, 255));
  EXPECT_FALSE(fs::exists(target.string() + "~"));

  std::ofstream(testenv::root() / "notes.txt") << "not a picture at all";
  // The text is longer than the 16 bytes read, so it is refused for its content and not for being
  // short.
  run = testenv::run(testenv::program("Dravin"), {"-t", (testenv::root() / "x.bmp").string(), "-s",
                                                  (testenv::root() / "notes.txt").string()});
  EXPECT_NE(run.exitCode, 0);
  EXPECT_FALSE(fs::exists(testenv::root() / "x.bmp"));

  // A FIFO as the source: told at once, nothing waits on it.
  ASSERT_EQ(::mkfifo((testenv::root() / "pipe.bmp").c_str(), 0600), 0);
  run = testenv::run(testenv::program("Dravin"), {"-t", (testenv::root() / "y.bmp").string(), "-s",
                                                  (testenv::root() / "pipe.bmp").string()});
  EXPECT_NE(run.exitCode, 0);
  EXPECT_FALSE(fs::exists(testenv::root() / "y.bmp"));
}

TEST(Dravin, HandsOverToANewerRegisteredVersion) {
  const fs::path newer = testenv::root() / "newer-helper";
  std::ofstream(newer) << "#!/bin/sh\necho \"$@\" > \"" << (testenv::root() / "handed.txt").string()
                       << "\"\n";
  // Without the execute permission newerVersion would pass over this file.
  fs::permissions(newer, fs::perms::owner_all);
  plat::RegistryKey::create(plat::RegRoot::CurrentUser, std::string(kHelperKey) + "\\3.1")
      ->setString({}, newer.string());
  // Exit code 0 only says that the newer program was started; it may still be running, hence the
  // wait for its file.
  EXPECT_EQ(testenv::run(testenv::program("Dravin"), {"-s", "a b"}).exitCode, 0);
  EXPECT_TRUE(testenv::waitFor([&] { return fs::exists(testenv::root() / "handed.txt"); },
                               std::chrono::seconds(10)));
  // Removed so that a later run of the helper on this registry is not handed over.
  plat::RegistryKey::deleteTree(plat::RegRoot::CurrentUser, std::string(kHelperKey) + "\\3.1");
}
