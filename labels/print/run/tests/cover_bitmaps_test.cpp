// A cover's label bitmaps through the real label renderer: a design is
// rendered anew for every disc from the folder it lies in, so counters and
// the records of merge data named beside it move on from disc to disc; a
// template is rendered for every disc too, its typed field texts reaching
// the renderer unchanged with "|p" as the disc's number; any picture the
// image kit reads becomes one bitmap.
#include "labels/print/run/cover_bitmaps.h"

#include <gtest/gtest.h>

#include <QImage>
#include <optional>
#include <set>

#include "labels/print/client/render_worker.h"
#include "labels/print/dialogs/tests/gui_application.h"
#include "labels/print/dialogs/tests/test_designs.h"
#include "labels/render/engine/merge_data.h"
#include "platform/core/files.h"
#include "platform/core/text.h"
#include "suite/merge_line.h"
#include "tests/support/fifo_picture.h"
#include "tests/support/test_env.h"

DIALOG_TEST_APPLICATION(QGuiApplication);

using namespace fennic;
using namespace dialogtest;
namespace fs = std::filesystem;

namespace {

// The run's ports with the real renderer and nothing else.
struct RendererPorts : RunPorts {
  bool robotCommand(const std::string&, const std::string&) override { return true; }
  int print(const std::string&, const fs::path&, int) override { return 1; }
  void render(const fs::path& design, const fs::path& fields, RenderDone done) override {
    renderIn({}, design, fields, std::move(done));
  }
  void renderIn(const fs::path& folder, const fs::path& design, const fs::path& fields,
                RenderDone done) override {
    worker.render(testenv::program("Ulvic"), design, fields, std::move(done),
                  labels::kRenderTimeout, folder);
  }
  bool startTrayWatch(int, const std::string&) override { return false; }
  void setDriveWatchOff(char, bool) override {}
  void userLog(const std::string&) override {}
  void diagLog(const std::string& line) override { log.push_back(line); }

  labels::RenderWorker worker;
  std::vector<std::string> log;
};

class CoverBitmapsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    temp = testenv::root() / "Velmora Systems" / "Temp";
    fs::create_directories(temp);
    labels = testenv::root() / "My Labels";  // where the user keeps designs and data
    bitmaps.setFolder(temp, "Fennic1");
  }

  // Prepares a cover; the reason when it gives no label.
  std::optional<std::string> prepare(const Cover& cover, int index) {
    std::optional<std::string> problem;
    bool done = false;
    bitmaps.prepare(cover, index, [&](bool made, const std::string& why) {
      done = true;
      if (!made) problem = why;
    });
    EXPECT_TRUE(pumpUntil([&] { return done; }));
    return problem;
  }
  // The label of disc `disc` rendered into slot `slot`'s bitmap.
  std::string label(int cover, int slot, int disc) {
    const fs::path bitmap = bitmaps.slotBitmapPath(cover, slot);
    bool done = false, made = false;
    std::string why;
    bitmaps.renderNext(
        bitmap,
        [&](bool ok, const std::string& reason) {
          done = true;
          made = ok;
          why = reason;
        },
        disc);
    EXPECT_TRUE(pumpUntil([&] { return done; }));
    EXPECT_TRUE(made) << "disc " << disc << ": " << why;
    return plat::readFile(bitmap).value_or("");
  }
  std::set<fs::path> tempFiles() const {
    std::set<fs::path> files;
    for (const auto& entry : fs::directory_iterator(temp)) files.insert(entry.path());
    return files;
  }

  RendererPorts ports;
  CoverBitmaps bitmaps{ports};
  fs::path temp, labels;
};

}  // namespace

TEST_F(CoverBitmapsTest, EveryDiscOfADesignGetsTheNextCounterAndRecord) {
  const fs::path records = writeFile(labels / "records.txt", "Anna Berg\nJonas Lind\nMira Holt\n");
  const fs::path design = writeFile(labels / "run.jvd", counterMergeDesign(1, 0, u"records.txt"));
  ASSERT_EQ(prepare({design.string(), "3", "", 2}, 0), std::nullopt);
  EXPECT_TRUE(bitmaps.bRenderPerDisc());
  std::set<std::string> seen;
  for (int disc = 1; disc <= 3; ++disc) {
    const std::string printed = label(0, 0, disc);
    // Disc k shows counter k and record k, as the design draws them.
    EXPECT_EQ(printed, referenceLabel(counterMergeDesign(disc, disc - 1, u"records.txt"), "ref.jvd",
                                      records))
        << "disc " << disc;
    seen.insert(printed);
  }
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_EQ(plat::readFile(design), counterMergeDesign(1, 0, u"records.txt"));  // untouched
  bitmaps.removeTemporaries(1);
  EXPECT_TRUE(tempFiles().empty());
}

TEST_F(CoverBitmapsTest, ATemplatesTypedTextsArriveUnchangedWithTheDiscNumber) {
  const fs::path design = writeFile(labels / "cover.jve", templateDesign(1));
  const std::string typed =
      "He said \"hi\", twice\nGr\xc3\xbc\xc3\x9f"
      "e \xe6\x97\xa5\xe6\x9c\xac";
  const Cover cover{design.string(), "3", suite::joinMergeFields({"Disc |p of 3", typed}, ","), 2};
  ASSERT_EQ(prepare(cover, 0), std::nullopt);
  EXPECT_TRUE(bitmaps.bRenderPerDisc());
  const fs::path mergeFile = temp / "Fennic1.txt";
  for (int disc = 1; disc <= 3; ++disc) {
    const std::string printed = label(0, 0, disc);
    // The renderer reads back exactly what was typed, in whatever record it takes.
    design::BasicDataBody settings;
    settings.mergePath = plat::utf8ToUtf16(mergeFile.string());
    settings.recordNumber = disc;
    settings.recordOffset = 1;
    ulvic::MergeData data(settings, temp);
    const auto record = data.textRecord();
    ASSERT_TRUE(record) << "disc " << disc;
    EXPECT_EQ(data.column(*record, 1), "Disc " + std::to_string(disc) + " of 3");
    EXPECT_EQ(data.column(*record, 2), typed);
    // And the label is the one a single rendering of these texts gives:
    // the counter moved on, the disc number in the first field.
    const fs::path fields = writeFile(
        testenv::root() / ("fields" + std::to_string(disc) + ".txt"),
        suite::joinMergeFields({"Disc " + std::to_string(disc) + " of 3", typed}, ",") + "\n");
    EXPECT_EQ(printed, referenceLabel(templateDesign(disc), "t.jve", {}, fields))
        << "disc " << disc;
  }
}

TEST_F(CoverBitmapsTest, AJpegBecomesOneBitmapAndOtherFilesAreRefused) {
  QImage picture(300, 200, QImage::Format_RGB32);
  picture.fill(QColor(10, 120, 200));
  fs::create_directories(labels);
  const fs::path bmp = labels / "photo.bmp", jpeg = labels / "photo.jpg",
                 png = labels / "photo.png";
  ASSERT_TRUE(picture.save(QString::fromStdString(bmp.string()), "BMP"));
  ASSERT_TRUE(picture.save(QString::fromStdString(jpeg.string()), "JPG"));
  ASSERT_TRUE(picture.save(QString::fromStdString(png.string()), "PNG"));

  ASSERT_EQ(prepare({bmp.string(), "1", "", 2}, 0), std::nullopt);
  EXPECT_FALSE(bitmaps.bRenderPerDisc());
  EXPECT_EQ(plat::readFile(bitmaps.coverBitmapPath(0)), plat::readFile(bmp));  // unchanged
  ASSERT_EQ(prepare({jpeg.string(), "1", "", 2}, 1), std::nullopt);
  const QImage converted(QString::fromStdString(bitmaps.coverBitmapPath(1).string()), "BMP");
  EXPECT_EQ(converted.size(), QSize(300, 200));
  // A label is a BMP or JPEG picture or a design: no other image plug-in is
  // asked, so a PNG is refused and an SVG naming a FIFO never opens it.
  const fs::path text = writeFile(labels / "notes.txt", "just some text");
  const fs::path svg = testenv::svgNamingFifo(labels / "logo.svg").picture;
  for (const fs::path& other : {text, png, svg}) {
    testenv::FifoWatch watch(labels / "pipe.png");
    const std::optional<std::string> refused = prepare({other.string(), "1", "", 2}, 2);
    EXPECT_FALSE(watch.end()) << other << " held its reader in a FIFO";
    ASSERT_TRUE(refused) << other;
    EXPECT_NE(refused->find("neither a bitmap, a JPEG picture nor a label design"),
              std::string::npos)
        << *refused;
  }
  EXPECT_TRUE(prepare({(labels / "missing.bmp").string(), "1", "", 2}, 3));
}
