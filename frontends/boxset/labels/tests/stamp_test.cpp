// The numbered stamp: its number keeps its width as it counts through the
// set, the dialog's picture point lands on the label where the user put it,
// and the stamp is drawn on the label bitmap in its white box and nowhere
// else; the stamp dialog moves the stamp only when its text is grabbed.
#include "frontends/boxset/labels/stamp.h"

#include <gtest/gtest.h>

#include <QImage>

#include "frontends/boxset/labels/stamp_dialog.h"
#include "labels/print/dialogs/tests/gui_application.h"
#include "labels/render/engine/bmp_file.h"
#include "platform/core/files.h"
#include "tests/support/test_env.h"

DIALOG_TEST_APPLICATION(QGuiApplication);

using namespace boxset;
namespace fs = std::filesystem;

namespace {

StampSettings stampOf(const QString& prefix, const QString& number, const QString& postfix = {}) {
  StampSettings stamp;
  stamp.prefix = prefix;
  stamp.number = number;
  stamp.postfix = postfix;
  return stamp;
}

}  // namespace

TEST(StampText, TheNumberCountsLikeAnOdometer) {
  struct Case {
    StampSettings stamp;
    int disc;
    QString text;
  };
  const Case cases[] = {
      {stampOf("V-", "005"), 0, "V-005"}, {stampOf("V-", "005"), 1, "V-006"},
      {stampOf("V-", "005"), 2, "V-007"}, {stampOf("", "99"), 1, "00"},
      {stampOf("", "0098"), 3, "0101"},   {stampOf("", "0098", " of 3"), 3, "0101 of 3"},
      {stampOf("SET", ""), 4, "SET"},  // no number: every disc the same
      {stampOf("", "1.9"), 1, "2.0"},  // a point passes the carry on
      {stampOf("", "", ""), 2, ""},    // nothing to draw
  };
  for (const Case& c : cases)
    EXPECT_EQ(stampText(c.stamp, c.disc), c.text) << c.stamp.number.toStdString() << " +" << c.disc;
}

TEST(StampText, APointOfTheDiscPictureLandsOnTheLabel) {
  const std::pair<QPoint, QPoint> cases[] = {
      {{244, 244}, {708, 708}}, {{4, 4}, {0, 0}},          {{484, 484}, {1417, 1417}},
      {{0, 0}, {-11, -11}},     {{244, 404}, {708, 1180}},  // the stamp's first place
  };
  for (const auto& [viewer, label] : cases) EXPECT_EQ(labelPoint(viewer), label) << viewer.x();
}

TEST(StampBitmap, TheStampStandsInAWhiteBoxAtItsPointOfTheLabel) {
  const fs::path bitmap = testenv::root() / "Tandrel1_0.bmp";
  QImage label(kLabelSide, kLabelSide, QImage::Format_RGB32);
  label.fill(QColor(40, 90, 160));
  ASSERT_TRUE(plat::atomicReplace(bitmap, ulvic::encodeBmp24(label)));

  StampSettings stamp = stampOf("SET ", "001");
  stamp.colour = QColor(200, 0, 0);
  const QPoint centre = labelPoint({244, 404});
  std::string why;
  ASSERT_TRUE(stampBitmapFile(bitmap, stamp, centre, 2, &why)) << why;

  const QImage stamped(QString::fromStdString(bitmap.string()));
  ASSERT_EQ(stamped.size(), QSize(kLabelSide, kLabelSide));
  EXPECT_EQ(stamped.depth(), 32);  // read back from a 24-bit file
  EXPECT_EQ(plat::readFile(bitmap)->substr(28, 2), std::string("\x18\x00", 2));  // 24 bits a pixel
  const QRect box = stampRect("SET 003", stampFont(stamp, true), centre);
  EXPECT_EQ(box.left() + box.width() / 2, centre.x());  // centred on its point
  EXPECT_GT(box.width(), 150);                          // 48 points on the label
  int white = 0, ink = 0;
  for (int y = 0; y < kLabelSide; y += 3)
    for (int x = 0; x < kLabelSide; x += 3) {
      const QColor pixel = stamped.pixelColor(x, y);
      if (!box.contains(x, y)) {
        ASSERT_EQ(pixel, QColor(40, 90, 160)) << x << "," << y;
        continue;
      }
      if (pixel == Qt::white) ++white;
      if (pixel.red() > 150 && pixel.green() < 80) ++ink;
    }
  EXPECT_GT(white, ink);  // the box is white around the letters
  EXPECT_GT(ink, 20);

  // An empty stamp leaves the label as it is; a missing one is said.
  const std::string before = *plat::readFile(bitmap);
  EXPECT_TRUE(stampBitmapFile(bitmap, StampSettings{}, centre, 0, &why));
  EXPECT_EQ(plat::readFile(bitmap), before);
  EXPECT_FALSE(stampBitmapFile(testenv::root() / "none.bmp", stamp, centre, 0, &why));
  EXPECT_NE(why.find("cannot be read"), std::string::npos);
}

TEST(StampDialog, TheStampMovesOnlyWhenItsTextIsGrabbed) {
  StampDialog dialog;
  dialog.settings() = stampOf("V-", "005");
  labeldialogs::DiscLook look;
  look.printerType = 4;
  dialog.setLook(look);
  dialog.setSet(3, false, [](int) {
    return std::optional<fs::path>(fs::path());
  });  // no bitmaps: white discs
  dialog.activate();
  EXPECT_FALSE(dialog.waitingForFirstBitmap());  // disc 0 has no label: a white disc
  const QRect text = dialog.textRect();
  ASSERT_FALSE(text.isEmpty());
  EXPECT_EQ(text.center().x() / 2, 244 / 2);

  dialog.mouseDown(text.topLeft() - QPoint(20, 20));  // beside the text
  dialog.mouseMove(text.center());
  dialog.mouseUp();
  EXPECT_EQ(dialog.settings().centre, QPoint(244, 404));

  dialog.mouseDown(text.bottomRight() + QPoint(1, 1));  // its edge belongs to it
  EXPECT_TRUE(dialog.moving());
  dialog.mouseMove(text.bottomRight() + QPoint(11, -29));
  EXPECT_EQ(dialog.frameRect(), text.adjusted(-2, -2, 2, 2).translated(10, -30));
  dialog.mouseUp();
  EXPECT_EQ(dialog.settings().centre, QPoint(254, 374));
  EXPECT_EQ(dialog.textRect(), text.translated(10, -30));
  EXPECT_FALSE(dialog.moving());

  // Round the set, disc by disc, each with its own number.
  dialog.showPreviousDisc();
  EXPECT_EQ(dialog.previewedDisc(), 2);
  dialog.showNextDisc();
  EXPECT_EQ(dialog.previewedDisc(), 0);
}

TEST(StampDialog, ThePrinterTypeDecidesTheDiscAndTheStamp) {
  StampDialog dialog;
  dialog.settings() = stampOf("SET", "");
  dialog.setSet(2, true, [](int) { return std::optional<fs::path>(fs::path()); });
  struct Case {
    int printerType;
    bool stamp;
  };
  for (const Case c : {Case{0, false}, Case{1, true}, Case{4, true}}) {
    labeldialogs::DiscLook look;
    look.printerType = c.printerType;
    dialog.setLook(look);
    dialog.activate();
    dialog.bitmapArrived(0);
    const QImage& picture = dialog.picture();
    ASSERT_EQ(picture.size(), QSize(kViewerSide, kViewerSide));
    EXPECT_EQ(picture.pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(!dialog.textRect().isEmpty(), c.stamp) << c.printerType;
    // The corner of the picture is the disc's surroundings only with a known printer.
    EXPECT_EQ(picture.pixelColor(6, 6) == QColor(Qt::white), !c.stamp) << c.printerType;
  }
  dialog.showNextDisc();  // the set is found during the run: its first disc only
  EXPECT_EQ(dialog.previewedDisc(), 0);
}

TEST(StampDialog, TheNumberFieldTakesDigitsAndAPoint) {
  for (QChar key : QString("0123456789.\b"))
    EXPECT_TRUE(numberKeyAllowed(key)) << int(key.unicode());
  for (QChar key : QString("a-, ")) EXPECT_FALSE(numberKeyAllowed(key)) << int(key.unicode());
}
