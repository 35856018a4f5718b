// File, text and picture helpers.
#include "frame/file_helpers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QImage>
#include <filesystem>

#include "frame/forms/picture_helpers.h"
#include "platform/core/files.h"
#include "platform/core/text.h"
#include "suite/merge_line.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;
using namespace frame;

namespace {

using testenv::writeBytes;

// Checks the helpers against real files under the test root: each file test writes its input,
// calls the helper, and then looks at both the result and what is left on disk. The second look
// matters most for copying and deleting, where a file that must survive counts as much as one that
// must change. The text helpers are compared with fixed strings, the picture helpers pixel by
// pixel. An unreadable file reads as "<missing>", so a comparison fails with a clear text.
std::string readBytes(const fs::path& path) { return plat::readFile(path).value_or("<missing>"); }

// A BMP-like header of the given width: "BM" and the width at byte 18.
std::string bmpHead(std::uint32_t width) {
  std::string head(54, '\0');
  head[0] = 'B';
  head[1] = 'M';
  // The width is stored low byte first: 640 is 0x280, so bytes 18 to 21 become 80 02 00 00.
  for (int i = 0; i < 4; ++i) head[18 + i] = static_cast<char>((width >> (8 * i)) & 0xFF);
  return head;
}

}  // namespace

TEST(CopyFileContents, CopiesWholeFileAndReplacesTarget) {
  const fs::path dir = testenv::root();
  std::string big(200000, 'x');
  // Multiplying by 7 runs through all 256 byte values before repeating, zero included, so a copy
  // that stops at a zero byte or translates line ends would show.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  writeBytes(dir / "src", big);
  writeBytes(dir / "dst", "old contents");
  EXPECT_TRUE(CopyFileContents(dir / "src", dir / "dst"));
  EXPECT_EQ(readBytes(dir / "dst"), big);
}

TEST(CopyFileContents, FailuresNeverHarmTheTarget) {
  const fs::path dir = testenv::root();
  writeBytes(dir / "keep", "precious");
  // A missing source leaves the target as it was (never deleted first).
  EXPECT_EQ(copyFile(dir / "missing", dir / "keep"), CopyResult::SourceUnreadable);
  EXPECT_EQ(readBytes(dir / "keep"), "precious");
  // A file copied onto itself (also through another name) is refused intact.
  EXPECT_EQ(copyFile(dir / "keep", dir / "keep"), CopyResult::SameFile);
  // The two paths differ as text but lead to one file, so comparing names would not be enough to
  // refuse this copy.
  fs::create_symlink(dir / "keep", dir / "alias");
  EXPECT_EQ(copyFile(dir / "alias", dir / "keep"), CopyResult::SameFile);
  EXPECT_EQ(readBytes(dir / "keep"), "precious");
  // A target folder that does not exist: false, and no stray temporary.
  EXPECT_FALSE(CopyFileContents(dir / "keep", dir / "nofolder" / "x"));
  EXPECT_FALSE(fs::exists(dir / "nofolder"));
}

TEST(GetDriveFreeMB, SixtyFourBitsAndZeroOnFailure) {
  const auto free = plat::freeSpace(testenv::root());
  ASSERT_TRUE(free);
  // The shift by 20 divides by 1048576 and rounds down: 5000000 free bytes count as 4 MB. A result
  // of 0 can therefore mean a failure or less than 1 MB free.
  EXPECT_EQ(GetDriveFreeMB(testenv::root()), *free >> 20);
  EXPECT_EQ(GetDriveFreeMB("/no/such/folder/anywhere"), 0u);
}

TEST(ProbeLabelFile, ClassesByHeadAndName) {
  const fs::path dir = testenv::root();
  std::string jpeg(54, '\0');
  // Only the "Exif" mark at byte 6 is set, and replacing four bytes by four keeps the head at 54
  // bytes.
  jpeg.replace(6, 4, "Exif");
  // With a width of 96 the name decides the class, in either case and also in mid-name, as
  // "LABEL.JVD.bak" shows. A bitmap 640 wide is a plain picture, and so is the two-byte file,
  // whose missing width reads as 0. The JPEG head wins over the ".jvd" in its name.
  const struct {
    std::string name;
    std::string bytes;
    int expected;
  } cases[] = {
      {"logo.bmp", bmpHead(96), ProbeOther},
      {"label.jvd", bmpHead(96), ProbeLabelJvd},
      {"LABEL.JVD.bak", bmpHead(96), ProbeLabelJvd},
      {"t.jve", bmpHead(96), ProbeTemplateJve},
      {"x.jv3", bmpHead(96), ProbeLabelJv3},
      {"x.jvf", bmpHead(96), ProbeLabelJvf},
      {"photo.bmp", bmpHead(640), ProbeBmp},
      {"label.jvd.jpg", jpeg, ProbeJpeg},
      {"short.bmp", "BM", ProbeBmp},  // short file: tested on its bytes and zeros
      {"empty", "", ProbeOther},
  };
  for (const auto& c : cases) {
    writeBytes(dir / c.name, c.bytes);
    EXPECT_EQ(ProbeLabelFile(dir / c.name), c.expected) << c.name;
  }
  EXPECT_EQ(ProbeLabelFile(dir / "does-not-exist.jvd"), ProbeOther);
  // A FIFO named as a label is no label, told at once; nor is it copied.
  ASSERT_EQ(::mkfifo((dir / "fifo.jvd").c_str(), 0600), 0);
  // Opening a FIFO for reading normally blocks until a writer comes, and none does here, so a
  // probe or copy that simply opened it would hang the test.
  EXPECT_EQ(ProbeLabelFile(dir / "fifo.jvd"), ProbeOther);
  EXPECT_EQ(copyFile(dir / "fifo.jvd", dir / "copy.jvd"), CopyResult::SourceUnreadable);
}

TEST(TextHelpers, MergeLineLeadingNumberSpeedLists) {
  // Every design's line carries its own disc's number.
  EXPECT_EQ(BuildMergeFieldLine({u"A", u"Page |p", u""}, 1), "\"A\", \"Page 1\", \"\"");
  // Only the lower-case "|p" is the macro: with 12, "|P|p" becomes "|P12".
  EXPECT_EQ(BuildMergeFieldLine({u"Disc |p of 3, |P|p"}, 12), "\"Disc 12 of 3, |P12\"");
  EXPECT_EQ(BuildMergeFieldLine({u"\u00e9|p|", u"no macro |"}, 7),
            "\"\xC3\xA9"
            "7|\", \"no macro |\"");
  // No fields give an empty line, whereas one empty field would still give a pair of quotes.
  EXPECT_EQ(BuildMergeFieldLine({}, 1), "");
  // A field's own quotes, separators and line breaks reach the label renderer
  // whole: it reads the line back with the same quoting rule.
  const std::vector<std::string> read = suite::splitMergeColumns(
      BuildMergeFieldLine({u"He said \"hi\", twice", u"line\nbreak", u"\"|p\""}, 1), ",", "\"");
  EXPECT_EQ(read, (std::vector<std::string>{"He said \"hi\", twice", "line\nbreak", "\"1\""}));

  EXPECT_EQ(LeadingNumber(u"1002"), 1002);
  EXPECT_EQ(LeadingNumber(u"12ab"), 12);
  EXPECT_EQ(LeadingNumber(u"ab12"), 0);
  // Forty nines do not fit an int: the result stops at INT_MAX instead of wrapping round.
  EXPECT_EQ(LeadingNumber(std::string(40, '9')), INT_MAX);

  EXPECT_EQ(FillSpeedList(7), std::vector<std::string>{"MAX"});
  EXPECT_EQ(FillSpeedList(3), (std::vector<std::string>{"MAX", "2.0 X", "1.0 X"}));
  // The two long lists are checked by length alone, 22 and 19 entries, so a changed speed text in
  // them would not fail here.
  EXPECT_EQ(FillSpeedList(-1).size(), 22u);
  EXPECT_EQ(FillSpeedList(0).size(), 19u);
  EXPECT_EQ(FillSpeedList(2), FillSpeedList(1));
}

TEST(DeleteJobAudioFiles, DeletesOnlyAudioPathsInsideTheTempFolder) {
  const fs::path temp = testenv::root() / "temp";
  fs::create_directories(temp / "a b");
  writeBytes(temp / "a_1.wav", "w");
  writeBytes(temp / "a b" / "a_2.wav", "w");
  writeBytes(temp / "title.txt", "t");
  const fs::path outside = testenv::root() / "outside.wav";
  writeBytes(outside, "keep");
  // Only the first and third lines name files to delete; the third also has blanks before its
  // path. The others must spare their files: a different key, a path outside the folder, a path
  // that leaves it through "..", and a lower-case key naming a text file.
  const std::string text = "AUDIOPATH=" + (temp / "a_1.wav").string() +
                           "\r\nTITLE=" + (temp / "title.txt").string() +
                           "\r\nAUDIOPATH=   " + (temp / "a b" / "a_2.wav").string() +
                           "\r\nAUDIOPATH=" + outside.string() +
                           "\r\nAUDIOPATH=" + (temp / ".." / "outside.wav").string() +
                           "\r\naudiopath=" + (temp / "title.txt").string() + "\r\n";
  const fs::path list = testenv::root() / "list.txt";
  // The list is written as UTF-16, low byte first, behind its FF FE byte order mark.
  writeBytes(list, "\xFF\xFE" + plat::utf16ToLeBytes(plat::utf8ToUtf16(text)));

  const auto deleted = DeleteJobAudioFiles(list, temp);
  EXPECT_EQ(deleted.size(), 2u);
  EXPECT_FALSE(fs::exists(temp / "a_1.wav"));
  EXPECT_FALSE(fs::exists(temp / "a b" / "a_2.wav"));
  EXPECT_TRUE(fs::exists(temp / "title.txt"));
  EXPECT_TRUE(fs::exists(outside));
  // A list that cannot be found deletes nothing and gives an empty result.
  EXPECT_TRUE(DeleteJobAudioFiles(testenv::root() / "nolist", temp).empty());
}

TEST(PictureHelpers, TintAndDrawLeaveNoTemporaries) {
  QImage image(2, 1, QImage::Format_RGB32);
  image.setPixel(0, 0, qRgb(255, 255, 255));
  image.setPixel(1, 0, qRgb(100, 0, 0));
  TintImage(image, 255, 128, 0);
  // L(white) = 255 (float rounding may give 254.99...), L(100,0,0) = 30.
  EXPECT_NEAR(qRed(image.pixel(0, 0)), 255, 1);
  EXPECT_NEAR(qGreen(image.pixel(0, 0)), 128, 1);
  EXPECT_EQ(qBlue(image.pixel(0, 0)), 0);
  EXPECT_EQ(qRed(image.pixel(1, 0)), 30);
  // The tint scales each channel by the brightness: 30 * 128 / 255 is about 15.06, stored as 15.
  EXPECT_EQ(qGreen(image.pixel(1, 0)), 15);

  const fs::path temp = testenv::root() / "tmp";
  fs::create_directories(temp);
  QImage source(8, 8, QImage::Format_RGB32);
  source.fill(qRgb(0, 0, 255));
  ASSERT_TRUE(source.save(QString::fromStdString((testenv::root() / "p.bmp").string()), "BMP"));
  // The PNG holds the same picture as the BMP, so its refusal below comes from the file type and
  // not from the content.
  ASSERT_TRUE(source.save(QString::fromStdString((testenv::root() / "p.png").string()), "PNG"));
  QImage canvas(20, 20, QImage::Format_RGB32);
  canvas.fill(Qt::white);
  EXPECT_FALSE(DrawPictureFile(testenv::root() / "p.png", canvas, QRect(5, 5, 10, 10), temp))
      << "a label picture is a BMP or JPEG";
  EXPECT_TRUE(DrawPictureFile(testenv::root() / "p.bmp", canvas, QRect(5, 5, 10, 10), temp));
  // The target covers pixels 5 to 14 both ways, so (10, 10) lies inside it and (1, 1) outside. The
  // limits are loose because 8 pixels are stretched to 10 and the blue need not come out exact.
  EXPECT_GT(qBlue(canvas.pixel(10, 10)), 200);
  EXPECT_LT(qRed(canvas.pixel(10, 10)), 60);
  EXPECT_EQ(canvas.pixel(1, 1), qRgb(255, 255, 255));
  EXPECT_FALSE(DrawPictureFile(testenv::root() / "none.png", canvas, QRect(0, 0, 4, 4), temp));
  // Checked last, so it covers the drawn picture, the refused one and the missing one together.
  EXPECT_TRUE(fs::is_empty(temp));
}
