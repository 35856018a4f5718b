// The label picture reader: BMP and JPEG told by their first bytes, every
// other format refused without any image plug-in seeing it (an SVG naming a
// FIFO among them), and only regular files read.
#include "platform/pictures/picture_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QBuffer>

#include "tests/support/fifo_picture.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

std::string encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, format)) << format;
  return bytes.toStdString();
}

QImage blue() {
  QImage image(8, 6, QImage::Format_RGB32);
  image.fill(qRgb(0, 0, 255));
  return image;
}

}  // namespace

TEST(PictureFile, BmpAndJpegAreReadAndEveryOtherFormatIsRefusedByItsBytes) {
  for (const char* format : {"BMP", "JPG"}) {
    std::string why;
    const QImage image = plat::decodePicture(encoded(blue(), format), &why);
    ASSERT_FALSE(image.isNull()) << format << ": " << why;
    EXPECT_EQ(image.size(), QSize(8, 6));
    EXPECT_GT(qBlue(image.pixel(4, 3)), 200) << format;
  }
  const std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"><rect width=\"8\" "
      "height=\"8\" fill=\"blue\"/></svg>";
  for (const std::string& other : {encoded(blue(), "PNG"), svg, std::string("BM"),
                                   std::string("\xFF\xD8\xFF"), std::string()}) {
    std::string why;
    EXPECT_TRUE(plat::decodePicture(other, &why).isNull()) << other.substr(0, 8);
    EXPECT_FALSE(why.empty());
  }
  std::string why;
  plat::decodePicture(encoded(blue(), "PNG"), &why);
  EXPECT_EQ(why, "not a BMP or JPEG picture");
}

TEST(PictureFile, AnSvgNamingAFifoIsRefusedWhateverItsNameAndAFifoIsNeverOpened) {
  const fs::path folder = testenv::root() / "pictures";
  for (const char* name : {"label.svg", "label.bmp", "label.jpg"}) {
    SCOPED_TRACE(name);
    const testenv::FifoPicture made = testenv::svgNamingFifo(folder / name);
    QImage image;
    std::string why;
    EXPECT_TRUE(testenv::endsUnaided(made.fifo,
                                     [&] { image = plat::readPictureFile(made.picture, &why); }));
    EXPECT_TRUE(image.isNull());
    EXPECT_EQ(why, "not a BMP or JPEG picture");
  }
  const fs::path fifo = folder / "pipe.bmp";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string why;
  EXPECT_TRUE(testenv::endsUnaided(fifo, [&] { plat::readPictureFile(fifo, &why); }));
  EXPECT_NE(why.find("FIFO"), std::string::npos) << why;
  EXPECT_TRUE(plat::readPictureFile(folder, &why).isNull());
}
