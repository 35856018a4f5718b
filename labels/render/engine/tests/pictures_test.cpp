// Pictures: placements, where their files are found, what happens when
// they are missing or too large, and the disc mask.
#include "labels/render/engine/pictures.h"

#include <QBuffer>
#include <algorithm>

#include "labels/render/design/tests/every_kind.h"
#include "labels/render/engine/bmp_file.h"
#include "labels/render/engine/tests/render_fixture.h"
#include "platform/pictures/picture_file.h"
#include "tests/support/fifo_picture.h"
#include "tests/support/test_env.h"

using namespace ulvic;
using namespace ulvic::testing;
using namespace design;
namespace fs = std::filesystem;

namespace {

QImage solid(int w, int h, QRgb colour) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

std::string jpegOf(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPG", 95);
  return bytes.toStdString();
}

// A 32-bit BMP with an alpha mask (information header of 108 bytes), top
// row first.
std::string bmp32WithAlpha(const QImage& image) {
  const auto le = [](std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += char((value >> (8 * i)) & 0xff);
  };
  const std::uint32_t pixels = std::uint32_t(image.width() * image.height() * 4);
  std::string bmp = "BM";
  le(bmp, 14 + 108 + pixels, 4);
  le(bmp, 0, 4);
  le(bmp, 14 + 108, 4);
  le(bmp, 108, 4);
  le(bmp, std::uint32_t(image.width()), 4);
  le(bmp, std::uint32_t(-image.height()), 4);
  le(bmp, 1, 2);
  le(bmp, 32, 2);
  le(bmp, 3, 4);  // bit fields
  le(bmp, pixels, 4);
  le(bmp, 2835, 4);
  le(bmp, 2835, 4);
  le(bmp, 0, 4);
  le(bmp, 0, 4);
  for (const std::uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u})
    le(bmp, mask, 4);
  bmp += "BGRs";
  bmp += std::string(48, '\0');
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) le(bmp, image.pixel(x, y), 4);
  return bmp;
}

QImage background(unsigned placement, const QImage& picture) {
  DesignWriter w = fullDisc();
  BackgroundBody body;
  body.placement = placement;
  body.pictureType = 0;
  body.path = u"missing.bmp";  // the embedded copy is drawn
  w.background(body, encodeBmp24(picture));
  RenderSettings settings;
  settings.discMask = false;
  return renderDesign(w.bytes(), settings).image;
}

const QRgb kRed = qRgb(255, 0, 0);

}  // namespace

TEST(PlacePicture, KeepAspectAndOwnSizeAlignments) {
  struct Case {
    QSize picture;
    bool keep;
    int h, v;
    QRect target, source;
  };
  const QRect box(10, 20, 100, 50);
  const Case cases[] = {
      {{200, 200}, true, 1, 1, QRect(35, 20, 50, 50), QRect(0, 0, 200, 200)},
      {{400, 100}, true, 1, 1, QRect(10, 32, 100, 25), QRect(0, 0, 400, 100)},
      {{60, 30}, false, 2, 2, QRect(50, 40, 60, 30), QRect(0, 0, 60, 30)},
      {{60, 30}, false, 1, 0, QRect(30, 20, 60, 30), QRect(0, 0, 60, 30)},
      {{300, 90}, false, 1, 2, QRect(10, 20, 100, 50), QRect(100, 40, 100, 50)},
      {{300, 90}, false, 0, 7, QRect(10, 20, 100, 50), QRect(0, 0, 100, 90)},
  };
  for (const Case& c : cases) {
    const PicturePlace place = placePicture(c.picture, box, c.keep, c.h, c.v);
    EXPECT_EQ(place.target, c.target) << c.picture.width() << "x" << c.picture.height();
    EXPECT_EQ(place.source, c.source) << c.picture.width() << "x" << c.picture.height();
  }
}

class PictureTest : public DrawingTest {};

TEST_F(PictureTest, BackgroundPlacements) {
  // Fit width: 400 x 200 becomes 1417 x 708 at the top.
  QImage image = background(1, solid(400, 200, kRed));
  EXPECT_EQ(inkBox(image, near(kRed, 0)), QRect(0, 0, 1417, 708));
  // Fit height: 200 x 400 becomes 708 x 1417 at the left.
  image = background(2, solid(200, 400, kRed));
  EXPECT_EQ(inkBox(image, near(kRed, 0)), QRect(0, 0, 708, 1417));
  // Tiled 500 x 500 with a marked corner: 3 x 3 copies.
  QImage tile = solid(500, 500, kRed);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) tile.setPixel(x, y, qRgb(0, 0, 255));
  image = background(5, tile);
  for (const int at : {0, 500, 1000}) {
    EXPECT_EQ(image.pixel(at + 5, 505), qRgb(0, 0, 255)) << at;
    EXPECT_EQ(image.pixel(505, at + 5), qRgb(0, 0, 255)) << at;
  }
  // Centred: smaller pictures in the middle, one to one at the corner.
  EXPECT_EQ(inkBox(background(4, solid(401, 201, kRed)), near(kRed, 0)), QRect(508, 608, 401, 201));
  EXPECT_EQ(inkBox(background(3, solid(401, 201, kRed)), near(kRed, 0)), QRect(0, 0, 401, 201));
  EXPECT_EQ(inkCount(background(0, solid(3, 3, kRed)), near(kRed, 0)), 1417 * 1417);
}

TEST_F(PictureTest, WindowsPathsFallBackToTheEmbeddedCopyOrSkip) {
  // C: is the home folder in the drive map; names differ in case.
  const fs::path pictures = fs::path(std::getenv("HOME")) / "Label Pictures";
  fs::create_directories(pictures);
  writeFile(pictures / "Logo.JPG", jpegOf(solid(64, 64, kRed)));
  const auto drawn = [](std::u16string path, std::string embedded) {
    DesignWriter w = fullDisc();
    w.picture({100, 100, 300, 300}, path, embedded);
    RenderSettings settings;
    settings.discMask = false;
    return renderDesign(w.bytes(), settings);
  };
  Rendered found = drawn(u"C:\\LABEL PICTURES\\logo.jpg", {});
  EXPECT_EQ(inkBox(found.image, near(kRed, 40)),
            QRect(px(100), px(100), px(300) - px(100), px(300) - px(100)));
  Rendered embedded = drawn(u"D:\\gone\\logo.jpg", jpegOf(solid(8, 8, qRgb(0, 0, 255))));
  EXPECT_GT(inkCount(embedded.image, near(qRgb(0, 0, 255), 40)), 40000);
  Rendered skipped = drawn(u"D:\\gone\\logo.jpg", {});
  EXPECT_EQ(inkCount(skipped.image), 0);
  EXPECT_NE(skipped.log.back().find("STATE(Picture [D:\\gone\\logo.jpg] is not drawn"),
            std::string::npos);
  // The loss is told to the caller; a picture found, or its copy, is no loss.
  EXPECT_EQ(skipped.losses,
            (std::vector<std::string>{
                "Picture [D:\\gone\\logo.jpg] is not drawn: the file is not found"}));
  EXPECT_TRUE(found.losses.empty());
  EXPECT_TRUE(embedded.losses.empty());
}

// What a label leaves out is told once per loss: a picture that claims
// 60000 x 60000 pixels (named twice), merge fields whose data is not found.
TEST_F(PictureTest, WhatALabelLeavesOutIsToldOnce) {
  std::string huge = encodeBmp24(solid(4, 4, kRed));
  huge[18] = huge[22] = '\x60';  // 60000 x 60000 claimed
  huge[19] = huge[23] = '\xEA';
  writeFile(testenv::root() / "huge.bmp", huge);
  DesignWriter w = fullDisc();
  w.picture({100, 100, 300, 300}, u"huge.bmp");
  w.picture({400, 400, 600, 600}, u"huge.bmp");
  w.basicData(basicDataBody(u"nowhere.txt", 1));
  MergeTextBody field;
  field.head.sizeMm = 6;
  field.field = 1;
  w.mergeText({300, 700, 900, 800}, field);
  std::vector<std::string> losses = renderDesign(w.bytes()).losses;
  std::sort(losses.begin(), losses.end());
  ASSERT_EQ(losses.size(), 2u);
  EXPECT_EQ(losses[0], "Merge data [nowhere.txt] is not found: its fields are left empty");
  EXPECT_EQ(losses[1].rfind("Picture [huge.bmp] is not drawn: ", 0), 0u) << losses[1];
}

TEST_F(PictureTest, MergePictureFromTheRecordAndItsPlaceholder) {
  writeFile(testenv::root() / "pic.jpg", jpegOf(solid(200, 200, kRed)));
  // The picture column ends the line: its line end is not part of the name.
  writeFile(testenv::root() / "pictures.txt", "first,pic.jpg\r\n");
  const auto drawn = [](bool placeholders) {
    DesignWriter w = fullDisc();
    BasicDataBody data;
    data.recordNumber = 1;
    data.fixedRecord = true;
    data.mergePath = u"pictures.txt";
    w.basicData(data);
    MergePictureBody body;
    body.keepAspect = true;
    body.horizontal = 1;
    body.vertical = 1;
    body.field = 1;  // column 2
    w.mergePicture({120, 120, 240, 180}, body);
    RenderSettings settings;
    settings.placeholders = placeholders;
    settings.discMask = false;
    return renderDesign(w.bytes(), settings).image;
  };
  const QRect box(px(120), px(120), px(240) - px(120), px(180) - px(120));
  const QRect red = inkBox(drawn(false), near(kRed, 40));
  EXPECT_EQ(red.height(), box.height());
  EXPECT_NEAR(red.center().x(), box.center().x(), 1);
  const QRect text = inkBox(drawn(true));
  EXPECT_TRUE(box.contains(text)) << "placeholder clipped to its box";
}

TEST_F(PictureTest, ABitmapKeepsItsTransparencyAndOtherFormatsAreLeftOut) {
  // A 32-bit BMP, transparent but for its middle, over a filled rectangle.
  QImage mark(20, 20, QImage::Format_ARGB32);
  mark.fill(Qt::transparent);
  for (int y = 8; y < 12; ++y)
    for (int x = 8; x < 12; ++x) mark.setPixel(x, y, qRgb(0, 0, 255));
  writeFile(testenv::root() / "mark.bmp", bmp32WithAlpha(mark));
  DesignWriter w = fullDisc();
  w.picture({300, 300, 500, 500}, u"mark.bmp");
  w.rect({300, 300, 500, 500}, filledShape(0x0000FF));
  const QImage image = renderDesign(w.bytes()).image;
  const int middle = (px(300) + px(500)) / 2;
  EXPECT_EQ(image.pixel(middle, middle), qRgb(0, 0, 255));
  EXPECT_EQ(image.pixel(px(300) + 3, px(300) + 3), kRed);

  // A PNG, and an SVG whose <image> names a FIFO (under a picture's name):
  // no image plug-in but BMP's and JPEG's is asked, so neither is drawn and
  // the FIFO is never opened.
  mark.save(QString::fromStdString((testenv::root() / "mark.png").string()), "PNG");
  const testenv::FifoPicture svg = testenv::svgNamingFifo(testenv::root() / "logo.bmp");
  DesignWriter other = fullDisc();
  other.picture({100, 100, 300, 300}, u"mark.png");
  other.picture({400, 400, 600, 600}, u"logo.bmp");
  Rendered rendered;
  ASSERT_TRUE(testenv::endsUnaided(svg.fifo, [&] { rendered = renderDesign(other.bytes()); }));
  std::sort(rendered.losses.begin(), rendered.losses.end());
  EXPECT_EQ(rendered.losses, (std::vector<std::string>{
                                 "Picture [logo.bmp] is not drawn: not a BMP or JPEG picture",
                                 "Picture [mark.png] is not drawn: not a BMP or JPEG picture"}));
}

TEST_F(PictureTest, HugePicturesAreRefusedBeforeDecoding) {
  std::string bmp = encodeBmp24(solid(4, 4, kRed));
  for (const int at : {18, 22}) {  // 60000 x 60000 claimed
    bmp[at] = '\x60';
    bmp[at + 1] = '\xEA';
  }
  std::string why;
  EXPECT_TRUE(plat::decodePicture(bmp, &why).isNull());
  EXPECT_FALSE(why.empty());
  std::string jpeg = jpegOf(solid(16, 16, kRed));
  const std::size_t sof = jpeg.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  jpeg[sof + 5] = '\xEA';  // height and width 0xEA60 = 60000
  jpeg[sof + 6] = '\x60';
  jpeg[sof + 7] = '\xEA';
  jpeg[sof + 8] = '\x60';
  EXPECT_TRUE(plat::decodePicture(jpeg, &why).isNull());
  EXPECT_NE(why.find("too large"), std::string::npos);
  EXPECT_TRUE(plat::decodePicture("not a picture", &why).isNull());
}

TEST_F(PictureTest, DiscMaskWhitensOutsideTheDiscAndTheHole) {
  DesignWriter w({1, 3, 1200, 150});
  w.rect({0, 0, 1200, 1200}, filledShape(0));
  const QImage image = renderDesign(w.bytes()).image;
  // Outer 120 mm: the disc touches the edges; hole 15 mm: 177 pixels from 620.
  EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(708, 1), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(708, 708), qRgb(255, 255, 255));
  EXPECT_EQ(
      inkBox(
          image, [](QRgb p) { return (p & 0xFFFFFF) == 0xFFFFFF; }, QRect(600, 600, 217, 217)),
      QRect(620, 620, 177, 177));
}

TEST_F(PictureTest, FirstItemLiesOnTop) {
  DesignWriter w = fullDisc();
  PlainTextBody text;
  text.text = u"ON TOP";
  text.sizeMm = 8;
  w.plainText({300, 300, 900, 400}, text);
  w.rect({250, 250, 1000, 450}, filledShape(0x0000FF));
  const QImage image = renderDesign(w.bytes()).image;
  EXPECT_GT(inkCount(image, near(qRgb(0, 0, 0), 30), QRect(px(300), px(300), 500, 100)), 200);
}
