// The label picture reader: BMP and JPEG told by their first bytes, every
// other format refused without any image plug-in seeing it (an SVG naming a
// FIFO among them), only regular files read, a JPEG turned upright as its
// Exif block says, its scans bounded, and a decode that stops when told.
#include "platform/pictures/picture_file.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>

#include <QBuffer>
#include <chrono>
#include <thread>

#include "platform/pictures/picture_orientation.h"
#include "tests/support/fifo_picture.h"
#include "tests/support/jpeg_fixture.h"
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

// A phone stores its pixels as the sensor lay: each of the eight Exif
// orientations is turned back to the upright picture, in either byte order.
TEST(PictureFile, AJpegStandsUprightWhateverItsExifOrientation) {
  const QImage upright = testenv::quarters(64, 32);
  ASSERT_EQ(testenv::quarterColours(upright), "rgbw");
  for (int orientation = 1; orientation <= 8; ++orientation) {
    for (const bool bigEndian : {true, false}) {
      SCOPED_TRACE(testing::Message()
                   << "orientation " << orientation << (bigEndian ? " MM" : " II"));
      testenv::JpegShape shape;
      shape.exifOrientation = orientation;
      shape.bigEndianExif = bigEndian;
      std::string why;
      const QImage seen = plat::decodePicture(
          testenv::jpegOf(testenv::storedAs(upright, orientation), shape), &why);
      ASSERT_FALSE(seen.isNull()) << why;
      EXPECT_EQ(seen.size(), upright.size());
      EXPECT_EQ(seen.format(), QImage::Format_RGB32);
      EXPECT_EQ(testenv::quarterColours(seen), "rgbw");
    }
  }
}

// An Exif block that says nothing usable leaves the picture as stored.
TEST(PictureFile, AnExifBlockWithoutAReadableOrientationLeavesThePictureAsStored) {
  const auto block = [](std::string tiff) { return std::string("Exif\0\0", 6) + tiff; };
  const std::string header("MM\0\x2a\0\0\0\x08", 8);
  const std::string entry("\x01\x12\0\x03\0\0\0\x01\0\x06\0\0", 12);  // orientation 6
  ASSERT_EQ(plat::exifOrientation(block(header + std::string("\0\x01", 2) + entry)),
            plat::Orientation::TurnedRight);
  struct Case {
    const char* what;
    std::string exif;
  };
  std::string wrongType = entry, nine = entry, twoValues = entry;
  wrongType[3] = '\x04';
  nine[9] = '\x09';
  twoValues[7] = '\x02';
  const Case cases[] = {
      {"no Exif head", header + std::string("\0\x01", 2) + entry},
      {"no byte order", block("XX" + header.substr(2) + std::string("\0\x01", 2) + entry)},
      {"not TIFF", block(std::string("MM\0\x2b\0\0\0\x08\0\x01", 10) + entry)},
      {"directory past the end", block(std::string("MM\0\x2a\x7f\xff\xff\xff", 8))},
      {"entry cut short", block(header + std::string("\0\x01", 2) + entry.substr(0, 10))},
      {"more entries claimed than there are", block(header + std::string("\xff\xff", 2))},
      {"not a SHORT", block(header + std::string("\0\x01", 2) + wrongType)},
      {"two values", block(header + std::string("\0\x01", 2) + twoValues)},
      {"value 9", block(header + std::string("\0\x01", 2) + nine)},
      {"empty", std::string()},
  };
  for (const Case& c : cases)
    EXPECT_EQ(plat::exifOrientation(c.exif), plat::Orientation::Upright) << c.what;
}

// A progressive JPEG's scans each work over the whole picture: one with more
// than the bound is refused at the scan past it, with the reason, also as
// CMYK (which Qt's own reader used to decode without any bound).
TEST(PictureFile, AJpegOfMoreScansThanTheBoundIsRefusedWithItsReason) {
  const QImage picture = testenv::quarters(64, 48);
  struct Case {
    int scans;
    bool cmyk;
    bool read;
  };
  const Case cases[] = {{0, false, true},
                        {plat::kMaxJpegScans, false, true},
                        {plat::kMaxJpegScans + 1, false, false},
                        {1000, false, false},
                        {0, true, true},
                        {1000, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.scans << " scans" << (c.cmyk ? ", CMYK" : ""));
    testenv::JpegShape shape;
    shape.progressive = true;
    shape.scans = c.scans;
    shape.cmyk = c.cmyk;
    const std::string jpeg = testenv::jpegOf(picture, shape);
    if (c.scans > 0) {
      ASSERT_EQ(testenv::jpegScans(jpeg), c.scans);
    }
    std::string why;
    const QImage read = plat::decodePicture(jpeg, &why);
    EXPECT_EQ(read.isNull(), !c.read) << why;
    if (c.read) {
      EXPECT_EQ(testenv::quarterColours(read), "rgbw");
    } else {
      EXPECT_EQ(why, "the JPEG picture has more than 100 scans: too many to decode");
    }
  }
}

// A stop set before the read, or from another thread while the decoder
// works through a large picture's scans, ends the read with its reason.
TEST(PictureFile, AStoppedReadEndsWithItsReason) {
  const fs::path folder = testenv::root() / "pictures";
  fs::create_directories(folder);
  std::stop_source stopped;
  stopped.request_stop();
  for (const char* format : {"BMP", "JPG"}) {
    const fs::path file = folder / (std::string("label.") + format);
    testenv::writeBytes(file, encoded(blue(), format));
    std::string why;
    EXPECT_TRUE(plat::readPictureFile(file, &why, stopped.get_token()).isNull()) << format;
    EXPECT_EQ(why, plat::kPictureStopped);
  }

  testenv::JpegShape shape;
  shape.progressive = true;
  shape.scans = plat::kMaxJpegScans;
  shape.quality = 50;
  const std::string large = testenv::jpegOf(testenv::quarters(6000, 6000), shape);
  std::stop_source stop;
  std::string why = "not ended";
  std::atomic<bool> ended = false;
  std::thread reader([&] {
    plat::decodePicture(large, &why, stop.get_token());
    ended = true;
  });
  // The stop comes once the reader is at work on the picture.
  clockid_t clock{};
  ASSERT_EQ(pthread_getcpuclockid(reader.native_handle(), &clock), 0);
  const auto busy = [&] {
    timespec used{};
    return ::clock_gettime(clock, &used) == 0 && (used.tv_sec > 0 || used.tv_nsec > 100'000'000);
  };
  EXPECT_TRUE(testenv::waitFor([&] { return busy() || ended; }, std::chrono::seconds(60)));
  EXPECT_FALSE(ended) << "the decode ended before it could be stopped";
  stop.request_stop();
  EXPECT_TRUE(testenv::waitFor([&] { return ended.load(); }, std::chrono::seconds(60)));
  reader.join();
  EXPECT_EQ(why, plat::kPictureStopped);
}
