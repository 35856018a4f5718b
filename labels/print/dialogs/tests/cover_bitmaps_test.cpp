// A cover's label bitmaps: a design is rendered anew for every disc, so
// counters and merge records move on from disc to disc; a template's field
// texts reach the renderer unchanged, with "|p" as the disc's number; each
// slot has its own bitmap; pictures become one bitmap; nothing is left
// behind.
#include "labels/print/dialogs/model/cover_bitmaps.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QImage>
#include <set>

#include "labels/print/dialogs/tests/gui_application.h"
#include "labels/print/dialogs/tests/test_designs.h"
#include "labels/render/engine/merge_data.h"
#include "platform/core/files.h"
#include "platform/core/text.h"
#include "tests/support/test_env.h"

// These tests run CoverBitmaps over a folder of the user's files and a separate temporary folder.
// Each prepares a cover from a label source and its field texts, then asks for the bitmap of a
// slot and disc. Renderings are compared byte for byte with references made from designs that
// already hold the expected numbers, and pictures with the file they came from. A successful
// prepare has to come before bitmapForDisc, and the next prepare replaces the cover before it.
DIALOG_TEST_APPLICATION(QGuiApplication);

using namespace labeldialogs;
using namespace dialogtest;
namespace fs = std::filesystem;

namespace {

// The temporary folder is kept apart from the designs, so a listing of it shows what the cover
// itself put there and none of the test's own input.
class CoverBitmapsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    temp = testenv::root() / "Velmora Systems" / "Temp";
    fs::create_directories(temp);
    labels = testenv::root() / "My Labels";  // where the user keeps designs and data
  }
  // The default is the real renderer; a test passes an empty path or a script to provoke a
  // failure. The log callback captures the fixture, so the returned object must not outlive it.
  CoverBitmaps bitmaps(fs::path renderer = testenv::program("Ulvic")) {
    return CoverBitmaps(std::move(renderer), temp, "Fennic1",
                        [this](const std::string& line) { log.push_back(line); });
  }
  // A missing file fails the test without ending it and yields an empty string. Two missing files
  // would therefore compare equal, which is why the loops assert that the label is not empty
  // first.
  std::string bytesOf(const std::optional<fs::path>& file) {
    EXPECT_TRUE(file);
    return file ? plat::readFile(*file).value_or("") : std::string();
  }
  std::set<fs::path> tempFiles() {
    std::set<fs::path> files;
    for (const auto& entry : fs::directory_iterator(temp)) files.insert(entry.path());
    return files;
  }

  fs::path temp, labels;
  std::vector<std::string> log;
};

}  // namespace

TEST_F(CoverBitmapsTest, EveryDiscOfADesignGetsTheNextCounterAndRecord) {
  // The design names its records without a folder. The cover works with a copy in the temporary
  // folder, so the bare name must still lead to the file beside the user's design.
  const fs::path records = writeFile(labels / "records.txt", "Anna Berg\nJonas Lind\nMira Holt\n");
  const fs::path design = writeFile(labels / "run.jvd", counterMergeDesign(1, 0, u"records.txt"));
  CoverBitmaps cover = bitmaps();
  std::string problem;
  ASSERT_TRUE(cover.prepare({design, {}}, 0, &problem)) << problem;
  EXPECT_TRUE(cover.renderPerDisc());
  std::set<std::string> labelsSeen;
  for (int disc = 1; disc <= 3; ++disc) {
    // All three discs use slot 0, so the bytes are read at once, before the next rendering can
    // take the file's place.
    const std::string label = bytesOf(cover.bitmapForDisc(0, disc, &problem));
    ASSERT_FALSE(label.empty()) << problem;
    // Disc k shows counter k and record k, as the design would draw them.
    EXPECT_EQ(label, referenceLabel(counterMergeDesign(disc, disc - 1, u"records.txt"), "ref.jvd",
                                    records))
        << "disc " << disc;
    labelsSeen.insert(label);
  }
  // The references alone would also match if neither number were drawn at all; three different
  // labels rule that out.
  EXPECT_EQ(labelsSeen.size(), 3u);
  EXPECT_EQ(plat::readFile(design), counterMergeDesign(1, 0, u"records.txt"));  // untouched
}

TEST_F(CoverBitmapsTest, TwoSlotsNeverShareARendering) {
  const fs::path design = writeFile(labels / "count.jvd", counterMergeDesign(7, 0));
  CoverBitmaps cover = bitmaps();
  ASSERT_TRUE(cover.prepare({design, {}}, 2));
  // The counter starts at 7, so disc 1 shows 7 and disc 2 shows 7 + 1 = 8, whichever slot each one
  // is in.
  const auto first = cover.bitmapForDisc(0, 1);
  const auto second = cover.bitmapForDisc(1, 2);
  ASSERT_TRUE(first && second);
  EXPECT_NE(*first, *second);
  EXPECT_NE(bytesOf(first), bytesOf(second));  // both still there, each its own
  EXPECT_EQ(bytesOf(first), referenceLabel(counterMergeDesign(7, 0), "a.jvd"));
  EXPECT_EQ(bytesOf(second), referenceLabel(counterMergeDesign(8, 0), "b.jvd"));
}

TEST_F(CoverBitmapsTest, ATemplatesTextsArriveUnchangedWithTheDiscNumber) {
  const fs::path design = writeFile(labels / "cover.jve", templateDesign(1));
  // Quotes, a comma, a line break and non-ASCII letters are what a quoted, comma-separated merge
  // file could garble.
  const std::u16string typed = u"He said \"hi\", twice\nGr\u00fc\u00dfe \u65e5\u672c";
  CoverBitmaps cover = bitmaps();
  ASSERT_TRUE(cover.prepare({design, {u"Disc |p of 3", typed}}, 0));
  // The merge file takes its name from the "Fennic1" given to the cover in bitmaps().
  const fs::path mergeFile = temp / "Fennic1.txt";
  for (int disc = 1; disc <= 3; ++disc) {
    std::string problem;
    const std::string label = bytesOf(cover.bitmapForDisc(0, disc, &problem));
    ASSERT_FALSE(label.empty()) << problem;
    // The renderer reads back exactly what was typed, in whatever record it takes.
    design::BasicDataBody settings;
    settings.mergePath = plat::utf8ToUtf16(mergeFile.string());
    settings.recordNumber = disc;
    settings.recordOffset = 1;
    ulvic::MergeData data(settings, temp);
    const auto record = data.textRecord();
    ASSERT_TRUE(record) << "disc " << disc;
    EXPECT_EQ(data.column(*record, 1), "Disc " + std::to_string(disc) + " of 3");
    EXPECT_EQ(data.column(*record, 2), plat::utf16ToUtf8(typed));
    // And the label is the one a single rendering of these texts gives.
    const fs::path expectedFields =
        writeFile(testenv::root() / ("fields" + std::to_string(disc) + ".txt"),
                  "\"Disc " + std::to_string(disc) +
                      " of 3\",\"He said \"\"hi\"\", twice\nGr\xc3\xbc\xc3\x9f"
                      "e "
                      "\xe6\x97\xa5\xe6\x9c\xac\"\r\n");
    // Quotes inside a field are doubled in the expected file. Its literal is split before "e"
    // because a \x escape takes in every hex digit that follows, and "e" is one.
    EXPECT_EQ(label, referenceLabel(templateDesign(disc), "t.jve", {}, expectedFields))
        << "disc " << disc;
  }
}

TEST_F(CoverBitmapsTest, PicturesBecomeOneBitmapForEveryDisc) {
  QImage picture(300, 200, QImage::Format_RGB32);
  picture.fill(QColor(10, 120, 200));
  const fs::path bmp = labels / "photo.bmp";
  const fs::path jpeg = labels / "photo.jpg";
  const fs::path png = labels / "photo.png";
  // QImage::save does not create folders, so this one has to exist first.
  fs::create_directories(labels);
  ASSERT_TRUE(picture.save(QString::fromStdString(bmp.string()), "BMP"));
  ASSERT_TRUE(picture.save(QString::fromStdString(jpeg.string()), "JPG"));
  ASSERT_TRUE(picture.save(QString::fromStdString(png.string()), "PNG"));

  CoverBitmaps cover = bitmaps();
  ASSERT_TRUE(cover.prepare({bmp, {}}, 0));
  EXPECT_FALSE(cover.renderPerDisc());
  EXPECT_EQ(cover.bitmapForDisc(0, 1), cover.coverBitmap());
  EXPECT_EQ(cover.bitmapForDisc(1, 2), cover.coverBitmap());
  EXPECT_EQ(plat::readFile(cover.coverBitmap()), plat::readFile(bmp));  // copied unchanged

  std::string problem;
  for (const fs::path& other : {jpeg, png}) {
    ASSERT_TRUE(cover.prepare({other, {}}, 1, &problem)) << other << ": " << problem;
    const QImage converted(QString::fromStdString(cover.coverBitmap().string()), "BMP");
    EXPECT_EQ(converted.size(), QSize(300, 200)) << other;
    // JPEG is lossy, so the exact colour is asked of the PNG only.
    if (other == png) {
      EXPECT_EQ(QColor(converted.pixel(150, 100)), QColor(10, 120, 200));
    }
  }

  const fs::path text = writeFile(labels / "notes.txt", "just some text");
  EXPECT_FALSE(cover.prepare({text, {}}, 2, &problem));
  EXPECT_NE(problem.find("neither a picture nor a label design"), std::string::npos);
  // After the refused text file, the PNG prepared before it must not be handed out as this cover's
  // bitmap.
  EXPECT_FALSE(cover.bitmapForDisc(0, 1, &problem));
  EXPECT_FALSE(cover.prepare({labels / "missing.bmp", {}}, 3, &problem));
}

TEST_F(CoverBitmapsTest, FailuresAreSaidAndNothingIsLeftBehind) {
  const fs::path design = writeFile(labels / "count.jvd", counterMergeDesign(1, 0));
  std::string problem;
  // Without a renderer a design is refused in prepare already. The script below gets through
  // prepare, and its exit code 3 shows up only when a disc is rendered.
  EXPECT_FALSE(bitmaps(fs::path()).prepare({design, {}}, 0, &problem));
  EXPECT_NE(problem.find("renderer is not installed"), std::string::npos);

  const fs::path refusing = writeFile(testenv::root() / "refusing", "#!/bin/sh\nexit 3\n");
  ::chmod(refusing.c_str(), 0755);
  CoverBitmaps failing = bitmaps(refusing);
  ASSERT_TRUE(failing.prepare({design, {}}, 0));
  EXPECT_FALSE(failing.bitmapForDisc(0, 1, &problem));
  EXPECT_NE(problem.find("was not rendered"), std::string::npos);

  CoverBitmaps cover = bitmaps();
  ASSERT_TRUE(cover.prepare({design, {}}, 0));
  ASSERT_TRUE(cover.bitmapForDisc(0, 1));
  ASSERT_TRUE(cover.bitmapForDisc(1, 2));
  EXPECT_FALSE(tempFiles().empty());
  cover.deleteTemporaries();
  EXPECT_TRUE(tempFiles().empty());
  // The next cover starts clean too.
  ASSERT_TRUE(cover.prepare({design, {}}, 1));
  ASSERT_TRUE(cover.bitmapForDisc(0, 1));
  // Preparing the next cover removes the last one's bitmaps. Only the new design copy remains, as
  // nothing is rendered until a disc is asked for.
  ASSERT_TRUE(cover.prepare({design, {}}, 2));
  EXPECT_EQ(tempFiles(), (std::set<fs::path>{cover.designCopy()}));
  EXPECT_FALSE(log.empty());
}
