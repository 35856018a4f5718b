// The preview picture: pictures as they are, designs and templates rendered
// through a working copy that is removed again, all on the disc as the
// printer will print them.
#include "labels/print/dialogs/model/label_preview.h"

#include <gtest/gtest.h>

#include "labels/print/dialogs/tests/gui_application.h"
#include "labels/print/dialogs/tests/test_designs.h"
#include "tests/support/fifo_picture.h"
#include "tests/support/jpeg_fixture.h"
#include "tests/support/test_env.h"

DIALOG_TEST_APPLICATION(QGuiApplication);

using namespace labeldialogs;
namespace fs = std::filesystem;

namespace {

QImage imageOf(const std::string& bmp) {
  QImage image;
  image.loadFromData(reinterpret_cast<const uchar*>(bmp.data()), static_cast<int>(bmp.size()),
                     "BMP");
  return image;
}

class LabelPreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    request.renderer = testenv::program("Ulvic");
    request.tempFolder = testenv::root() / "Temp";
    fs::create_directories(request.tempFolder);
    request.look.printerType = 4;
    request.look.calibration.left = 20;
  }
  bool tempIsEmpty() { return fs::is_empty(request.tempFolder); }

  PreviewRequest request;
};

}  // namespace

TEST_F(LabelPreviewTest, ADesignIsRenderedAndShownOnTheDisc) {
  request.source = dialogtest::writeFile(testenv::root() / "labels" / "count.jvd",
                                         dialogtest::counterMergeDesign(4, 0));
  const PreviewPicture preview = buildPreview(request);
  EXPECT_TRUE(preview.problem.empty()) << preview.problem;
  const QImage expected =
      imageOf(dialogtest::referenceLabel(dialogtest::counterMergeDesign(4, 0), "c.jvd"));
  EXPECT_EQ(preview.picture, discPicture(expected, kPreviewSide, request.look));
  EXPECT_TRUE(tempIsEmpty());
}

TEST_F(LabelPreviewTest, ATemplateShowsTheFieldTextsWithDiscOne) {
  request.source =
      dialogtest::writeFile(testenv::root() / "labels" / "t.jve", dialogtest::templateDesign(1));
  request.fields = {u"Disc |p", u"Say \"cheese\""};
  const PreviewPicture preview = buildPreview(request);
  EXPECT_TRUE(preview.problem.empty()) << preview.problem;
  const fs::path fields = dialogtest::writeFile(testenv::root() / "fields.txt",
                                                "\"Disc 1\", \"Say \"\"cheese\"\"\"\r\n");
  const QImage expected =
      imageOf(dialogtest::referenceLabel(dialogtest::templateDesign(1), "t.jve", {}, fields));
  EXPECT_EQ(preview.picture, discPicture(expected, kPreviewSide, request.look));
  EXPECT_TRUE(tempIsEmpty());
}

// The preview reads pictures on the window's thread, through the one picture
// reader: a phone's JPEG stands upright as its Exif block says, and one of
// more scans than the reader takes (minutes of decoding) shows no label.
TEST_F(LabelPreviewTest, AJpegShowsUprightAndOneOfTooManyScansShowsNoLabel) {
  request.look.calibration.left = 0;
  testenv::JpegShape turned;
  turned.exifOrientation = 8;
  request.source = dialogtest::writeFile(
      testenv::root() / "labels" / "photo.jpg",
      testenv::jpegOf(testenv::storedAs(testenv::quarters(400, 400), 8), turned));
  PreviewPicture preview = buildPreview(request);
  EXPECT_TRUE(preview.problem.empty()) << preview.problem;
  EXPECT_EQ(testenv::quarterColours(preview.picture), "rgbw");

  testenv::JpegShape scans;
  scans.progressive = true;
  scans.scans = 1000;
  request.source = dialogtest::writeFile(testenv::root() / "labels" / "scans.jpg",
                                         testenv::jpegOf(testenv::quarters(64, 64), scans));
  preview = buildPreview(request);
  EXPECT_EQ(preview.problem, "the picture could not be read");
  EXPECT_TRUE(tempIsEmpty());
}

TEST_F(LabelPreviewTest, WhatCannotBeShownGivesAWhiteDiscAndTheReason) {
  request.source = dialogtest::writeFile(testenv::root() / "labels" / "count.jvd",
                                         dialogtest::counterMergeDesign(1, 0));
  request.renderer.clear();
  PreviewPicture preview = buildPreview(request);
  EXPECT_NE(preview.problem.find("not installed"), std::string::npos);
  QImage white(kPreviewSide, kPreviewSide, QImage::Format_RGB32);
  white.fill(Qt::white);
  EXPECT_EQ(preview.picture, discPicture(white, kPreviewSide, request.look));

  request.renderer = testenv::program("Ulvic");
  request.source = dialogtest::writeFile(testenv::root() / "labels" / "old.jv3",
                                         dialogtest::counterMergeDesign(1, 0));
  preview = buildPreview(request);
  EXPECT_FALSE(preview.problem.empty());
  EXPECT_TRUE(tempIsEmpty());

  // A label is a BMP or JPEG picture: a PNG is not shown, and an SVG whose
  // <image> names a FIFO never reaches an image plug-in that would open it.
  QImage green(64, 64, QImage::Format_RGB32);
  green.fill(QColor(0, 160, 0));
  request.source = testenv::root() / "labels" / "green.png";
  ASSERT_TRUE(green.save(QString::fromStdString(request.source.string()), "PNG"));
  request.look.calibration.left = 0;
  preview = buildPreview(request);
  EXPECT_EQ(preview.problem, "the file is no label this program can show");
  EXPECT_EQ(preview.picture, discPicture(white, kPreviewSide, request.look));
  for (const char* name : {"green.svg", "green.bmp"}) {
    request.source = testenv::svgNamingFifo(testenv::root() / "labels" / name).picture;
    ASSERT_TRUE(testenv::endsUnaided(testenv::root() / "labels" / "pipe.png", [&] {
      preview = buildPreview(request);
    })) << name;
    EXPECT_EQ(preview.problem, "the file is no label this program can show") << name;
  }
}
