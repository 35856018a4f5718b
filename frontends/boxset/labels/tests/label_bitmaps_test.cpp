// The label bitmaps of a box set through the real label renderer: each set
// disc's bitmap is made once, in set order, so a design shared by set discs
// counts on from disc to disc (its advanced copy carried), a template gives
// each set disc its own number for "|p", a picture is drawn once for the
// whole set, and the stamp is drawn on each once; what cannot be printed is
// said, and every file goes at the end.
#include "frontends/boxset/labels/label_bitmaps.h"

#include <gtest/gtest.h>

#include <QImage>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <set>

#include "labels/print/dialogs/tests/gui_application.h"
#include "labels/print/dialogs/tests/test_designs.h"
#include "labels/render/client/render_outputs.h"
#include "platform/core/files.h"
#include "suite/merge_line.h"
#include "tests/support/test_env.h"

DIALOG_TEST_APPLICATION(QGuiApplication);

using namespace boxset;
using namespace dialogtest;
namespace fs = std::filesystem;

namespace {

class LabelBitmapsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    temp = testenv::root() / "Velmora Systems" / "Temp";
    fs::create_directories(temp);
    designs = testenv::root() / "My Labels";
    QObject::connect(&bitmaps, &LabelBitmaps::made, [this](int disc, QString bitmap, QString why) {
      made[disc] = bitmap.toStdString();
      reasons[disc] = why.toStdString();
    });
  }

  // Asks for the set's first `count` discs and waits until each is settled.
  void makeSet(int count) {
    bitmaps.request(count - 1);
    ASSERT_TRUE(pumpUntil([&] {
      for (int disc = 0; disc < count; ++disc)
        if (!bitmaps.settled(disc)) return false;
      return true;
    }));
  }
  std::string bitmapBytes(int disc) { return plat::readFile(bitmaps.bitmapOf(disc)).value_or(""); }
  std::set<std::string> ourFiles() const {
    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator(temp))
      if (entry.path().filename().string().starts_with("Tandrel1_"))
        files.insert(entry.path().filename().string());
    return files;
  }

  fs::path temp, designs;
  std::atomic<int> starts{0};
  LabelBitmaps bitmaps{fs::path(testenv::root() / "Velmora Systems" / "Temp"), "Tandrel1",
                       [this](const fs::path& design, const fs::path& fields, const fs::path& in) {
                         ++starts;
                         return labels::runLabelRenderer(testenv::program("Ulvic"), design, fields,
                                                         labels::kRenderTimeout, in);
                       }};
  std::map<int, std::string> made, reasons;
};

}  // namespace

TEST_F(LabelBitmapsTest, ADesignSharedBySetDiscsCountsOnFromDiscToDisc) {
  const fs::path a = writeFile(designs / "a.jvd", counterMergeDesign(1, 0));
  const fs::path b = writeFile(designs / "b.jvd", counterMergeDesign(7, 0));
  bitmaps.setLabels({{{a, {}}, {a, {}}, {b, {}}}, false});
  makeSet(3);
  EXPECT_EQ(starts.load(), 3);  // one renderer start per set disc
  EXPECT_TRUE(bitmapBytes(0) == referenceLabel(counterMergeDesign(1, 0), "r.jvd"));
  EXPECT_TRUE(bitmapBytes(1) == referenceLabel(counterMergeDesign(2, 0), "r.jvd"));  // carried
  EXPECT_TRUE(bitmapBytes(2) == referenceLabel(counterMergeDesign(7, 0), "r.jvd"));
  EXPECT_EQ(ourFiles(), (std::set<std::string>{"Tandrel1_0.bmp", "Tandrel1_0.jvd", "Tandrel1_1.bmp",
                                               "Tandrel1_2.bmp", "Tandrel1_2.jvd"}));
  EXPECT_EQ(plat::readFile(a), counterMergeDesign(1, 0));  // the user's design untouched

  // Asking again, and stamping, renders nothing more; each disc its own stamp.
  const std::string unstamped = bitmapBytes(1);
  StampSettings stamp;
  stamp.prefix = "SET ";
  stamp.number = "001";
  bitmaps.setStamp({stamp, labelPoint(stamp.centre)});
  bitmaps.request(2);
  makeSet(3);
  EXPECT_EQ(starts.load(), 3);
  EXPECT_NE(bitmapBytes(1), unstamped);
  EXPECT_EQ(QImage(QString::fromStdString(bitmaps.bitmapOf(1).string())).size(),
            QSize(kLabelSide, kLabelSide));
  EXPECT_EQ(std::set<std::string>({bitmapBytes(0), bitmapBytes(1), bitmapBytes(2)}).size(), 3u);

  // The engine's port answers once, on the main thread, with the final bitmap.
  std::vector<SetDiscLabel> answers;
  bitmaps.prepare(1, [&](const SetDiscLabel& label) { answers.push_back(label); });
  EXPECT_TRUE(answers.empty());
  ASSERT_TRUE(pumpUntil([&] { return !answers.empty(); }));
  EXPECT_EQ(answers.front().disc, 1);
  EXPECT_EQ(answers.front().bitmap, bitmaps.bitmapOf(1));
  EXPECT_EQ(starts.load(), 3);

  // A print goes out from a copy of its own.
  const fs::path copy = bitmaps.printCopy(1, 4);
  EXPECT_EQ(copy.filename(), "Tandrel1_1_4.bmp");
  EXPECT_EQ(plat::readFile(copy), plat::readFile(bitmaps.bitmapOf(1)));

  bitmaps.removeFiles();
  EXPECT_TRUE(ourFiles().empty());
}

TEST_F(LabelBitmapsTest, OneTemplateGivesEachSetDiscItsOwnNumber) {
  const fs::path design = writeFile(designs / "set.jve", templateDesign(1));
  bitmaps.setLabels({{{design, {u"Disc |p", u"Box"}}}, true});
  makeSet(3);
  EXPECT_EQ(starts.load(), 3);
  for (int disc = 0; disc < 3; ++disc) {
    const std::string number = std::to_string(disc + 1);
    const fs::path fields = writeFile(testenv::root() / ("fields" + number + ".txt"),
                                      suite::joinMergeFields({"Disc " + number, "Box"}) + "\n");
    EXPECT_TRUE(bitmapBytes(disc) == referenceLabel(templateDesign(disc + 1), "t.jve", {}, fields))
        << "disc " << disc << " " << reasons[disc] << " " << bitmapBytes(disc).size();
  }
}

TEST_F(LabelBitmapsTest, APictureIsDrawnOnceAndWhatCannotBePrintedIsSaid) {
  QImage picture(300, 200, QImage::Format_RGB32);
  picture.fill(QColor(10, 120, 200));
  fs::create_directories(designs);
  const fs::path jpeg = designs / "photo.jpg";
  ASSERT_TRUE(picture.save(QString::fromStdString(jpeg.string()), "JPG"));
  bitmaps.setLabels({{{jpeg, {}}}, true});
  makeSet(3);
  EXPECT_EQ(starts.load(), 0);
  const QImage drawn(QString::fromStdString(bitmaps.bitmapOf(2).string()));
  EXPECT_EQ(drawn.size(), QSize(kLabelSide, kLabelSide));
  EXPECT_TRUE(bitmapBytes(0) == bitmapBytes(2));

  // New choices: a JV3 design, a text, no file at all.
  const fs::path jv3 = writeFile(designs / "old.jv3", counterMergeDesign(1, 0));
  const fs::path text = writeFile(designs / "notes.txt", "just some text");
  bitmaps.setLabels({{{jv3, {}}, {text, {}}, {{}, {}}}, false});
  made.clear();
  makeSet(3);
  for (int disc = 0; disc < 3; ++disc) EXPECT_TRUE(bitmaps.bitmapOf(disc).empty()) << disc;
  EXPECT_NE(reasons[0].find("JV3"), std::string::npos) << reasons[0];
  EXPECT_NE(reasons[1].find("notes.txt"), std::string::npos) << reasons[1];
  EXPECT_EQ(reasons[2], "");
  std::optional<SetDiscLabel> unprinted;
  bitmaps.prepare(0, [&](const SetDiscLabel& label) { unprinted = label; });
  ASSERT_TRUE(pumpUntil([&] { return unprinted.has_value(); }));
  EXPECT_TRUE(unprinted->bitmap.empty());
  EXPECT_NE(unprinted->why.indexOf("JV3"), -1);
  EXPECT_TRUE(ourFiles().empty());  // the picture's bitmaps went with the old choices
}

namespace {

// A renderer stand-in: it waits until the test lets it go, then draws a
// plain label of `shade` and carries the design on as its advanced copy; or
// it gives nothing in time.
struct HeldRenderer {
  std::mutex mutex;
  std::condition_variable wake;
  bool released = false;
  bool timesOut = false;
  int shade = 0;

  labels::RenderRun operator()(const fs::path& design) {
    std::unique_lock lock(mutex);
    wake.wait(lock, [this] { return released; });
    labels::RenderRun run;
    if (timesOut) {
      run.status = labels::RenderRun::Status::TimedOut;
      run.message = "the label renderer gave no label in time";
      return run;
    }
    QImage label(64, 64, QImage::Format_RGB32);
    label.fill(QColor(shade, shade, shade));
    run.bitmap = labels::renderedBitmapPath(design);
    label.save(QString::fromStdString(run.bitmap.string()), "BMP");
    fs::copy_file(design, labels::advancedCopyPath(design), fs::copy_options::overwrite_existing);
    run.status = labels::RenderRun::Status::Rendered;
    return run;
  }
  void release(int newShade, bool timeOut = false) {
    {
      std::lock_guard lock(mutex);
      released = true;
      shade = newShade;
      timesOut = timeOut;
    }
    wake.notify_all();
  }
};

}  // namespace

TEST(LabelBitmapsOnAStandIn, NewChoicesMidRenderDropTheOldLabelAndASilentRendererIsBounded) {
  const fs::path temp = testenv::root() / "temp";
  fs::create_directories(temp);
  HeldRenderer renderer;
  LabelBitmaps bitmaps(
      temp, "Tandrel2",
      [&](const fs::path& design, const fs::path&, const fs::path&) { return renderer(design); });
  std::vector<std::pair<int, std::string>> made;
  QObject::connect(&bitmaps, &LabelBitmaps::made, [&](int disc, QString bitmap, QString why) {
    made.emplace_back(disc, bitmap.isEmpty() ? why.toStdString() : "made");
  });
  const fs::path first = writeFile(testenv::root() / "first.jvd", counterMergeDesign(1, 0));
  const fs::path second = writeFile(testenv::root() / "second.jvd", counterMergeDesign(5, 0));
  bitmaps.setLabels({{{first, {}}}, true});
  bitmaps.request(0);
  bitmaps.setLabels({{{second, {}}}, true});  // the user went back and chose again
  bitmaps.request(0);
  renderer.release(200);
  ASSERT_TRUE(pumpUntil([&] { return bitmaps.settled(0); }));
  ASSERT_TRUE(pumpUntil([&] { return !made.empty(); }));
  EXPECT_EQ(made, (std::vector<std::pair<int, std::string>>{{0, "made"}}));  // once, the new one
  EXPECT_EQ(bitmaps.rendererStarts(), 2);

  renderer.release(0, true);
  bitmaps.request(1);
  ASSERT_TRUE(pumpUntil([&] { return bitmaps.settled(1); }));
  EXPECT_TRUE(bitmaps.bitmapOf(1).empty());
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[1].second, "the label renderer gave no label in time");
}
