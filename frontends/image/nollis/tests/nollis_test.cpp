// The data-to-image program in its windows, offscreen, on fake peers (the
// data burner's starts recorded, its records posted by the test): the disc
// type by the compilation's size, the job written from the compilation as it
// stood on arriving at the confirmation, the data burner started with it and
// the image path and followed to its end, and every way the build can fail
// told with Back offered; closing refused while the image is built.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <fstream>
#include <memory>

#include "frame/wizard/tests/fake_peers.h"
#include "frontends/image/nollis/data_to_image.h"
#include "frontends/image/nollis/main_form.h"
#include "platform/core/tests/refusing_port.h"
#include "platform/mailbox/notify_message.h"
#include "suite/jobfile.h"
#include "suite/programs.h"
#include "tests/support/test_env.h"

namespace {

using namespace frontendtest;
namespace fs = std::filesystem;
using nollis::kStepConfirm;
using nollis::kStepFormat;
using Build = nollis::DataToImageWizard::Build;

TEST(NollisDiscType, TheTotalPicksTheSmallestTypeAboveIt) {
  const struct {
    std::uint64_t kb;
    int type;
  } cases[] = {{0, 0},        {716800, 0},   {716801, 1},   {4590592, 1},  {4590593, 2},
               {8347648, 2},  {8347649, 3},  {23652352, 3}, {23652353, 4}, {5 * 1024 * 1024, 2}};
  for (const auto& c : cases) EXPECT_EQ(nollis::discTypeForKb(c.kb), c.type) << c.kb;
}

class Nollis : public ::testing::Test {
 protected:
  void SetUp() override {
    widgetApp();
    source = testenv::root() / "source";
    fs::create_directories(source / "docs");
    std::ofstream(source / "readme.txt") << "read me";
    std::ofstream(source / "docs" / "notes.txt") << "notes";
    owner = std::make_unique<nollis::DataToImageWizard>(*suite::findApp("Nollis"));
    peers = std::make_unique<FakePeers>(*owner);
    peers->onTool = [this](const plat::ProgramStart& start, std::function<void(int)> onExit) {
      plat::StartResult result;
      result.started = burnerThere;
      if (!burnerThere) result.error = "no such program";
      burnerStarts.push_back(start);
      exits.push_back(std::move(onExit));
      return result;
    };
    owner->starter = peers->starter();
    std::string error;
    ASSERT_TRUE(owner->start(&error)) << error;
    form = std::make_unique<nollis::TfrmMain>(*owner,
                                              wizard::loadWizardCaptions(owner->texts(), true));
    form->chooseImagePath = [this] { return QString::fromStdString(image.string()); };
    form->show();
  }
  void TearDown() override {
    form.reset();
    owner.reset();
    peers.reset();
  }

  // Through the compilation window with `paths` to the confirmation, the
  // job written.
  void toConfirmation(const QStringList& paths) {
    EXPECT_TRUE(form->gbxStep1->isVisible());
    EXPECT_FALSE(form->btnBack->isVisible());
    QTest::mouseClick(form->btnNext, Qt::LeftButton);
    ASSERT_TRUE(owner->session().shown());
    owner->session().addSources(paths);
    ASSERT_TRUE(pumpUntil([this] { return !owner->session().adding(); }));
    owner->session().next();
    ASSERT_EQ(owner->step(), kStepConfirm);
    ASSERT_TRUE(pumpUntil([this] { return owner->jobWritten(); }));
  }
  QString path(const char* name) const { return QString::fromStdString((source / name).string()); }
  std::vector<jobfile::Line> job() const {
    std::string error;
    auto lines = jobfile::load(owner->jobPath(), &error);
    EXPECT_TRUE(lines) << error;
    return lines.value_or(std::vector<jobfile::Line>{});
  }
  void burner(const std::string& result, const std::string& info = "") {
    peers->post(plat::makeNotify("Trimbor", "", "burn", result, info));
  }
  QString noticeText() const {
    const auto open = form->openNotices();
    return open.isEmpty() ? QString() : open.back()->text();
  }

  fs::path source, image = testenv::root() / "out" / "mine.iso";
  bool burnerThere = true;
  std::vector<plat::ProgramStart> burnerStarts;
  std::vector<std::function<void(int)>> exits;
  std::unique_ptr<nollis::DataToImageWizard> owner;
  std::unique_ptr<FakePeers> peers;
  std::unique_ptr<nollis::TfrmMain> form;
};

TEST_F(Nollis, TheJobHoldsTheFormatTitleAndEntriesAndTheBurnerBuildsTheImage) {
  form->cbxFornat->setCurrentIndex(1);
  emit form->cbxFornat->textActivated(form->cbxFornat->currentText());
  toConfirmation({path("readme.txt"), path("docs")});
  EXPECT_EQ(owner->jobPath().filename(), "ZR_Nollis.ovj");
  EXPECT_EQ(owner->imagePath(), QString::fromStdString(image.string()));
  const auto lines = job();
  std::vector<std::string> got;
  for (const auto& line : lines) got.push_back(line.key + "=" + line.value);
  const std::string s = source.string();
  EXPECT_EQ(got, (std::vector<std::string>{"JOBTYPE=Burn Data", "FILESYSTEM=ISO9660 JOLIET",
                                           "LABEL=My Disc", "DATA=readme.txt<" + s + "/readme.txt",
                                           "DATA=docs/notes.txt<" + s + "/docs/notes.txt"}));

  QTest::mouseClick(form->btnProcess, Qt::LeftButton);
  ASSERT_EQ(burnerStarts.size(), 1u);
  EXPECT_EQ(burnerStarts[0].args,
            (std::vector<std::string>{"--caller", "ZR_Nollis:", "--action", "burn", "--source",
                                      owner->jobPath().string(), "--target", image.string()}));
  EXPECT_FALSE(form->btnCancel->isEnabled());
  EXPECT_FALSE(owner->requestClose());  // never during a build
  burner("Progress", "42\n");
  ASSERT_TRUE(pumpUntil([this] { return form->pgbIsoBuilding->value() == 42; }));
  burner("OK");
  ASSERT_TRUE(pumpUntil([this] { return owner->build() == Build::Done; }));
  exits[0](0);
  ASSERT_TRUE(settle());
  EXPECT_TRUE(form->btnCancel->isEnabled());
  EXPECT_TRUE(owner->buttons().cancelIsFinish);
  EXPECT_FALSE(form->btnBack->isVisible());
  EXPECT_FALSE(form->btnProcess->isVisible());
  const fs::path jobFile = owner->jobPath();
  owner.reset();
  EXPECT_FALSE(fs::exists(jobFile));
}

// Back to the compilation and Next again writes the job anew from what the
// compilation holds then; Process pressed first waits for that job.
TEST_F(Nollis, BackAndNextWriteTheJobAnewAndProcessWaitsForIt) {
  toConfirmation({path("readme.txt")});
  QTest::mouseClick(form->btnBack, Qt::LeftButton);
  ASSERT_TRUE(owner->session().shown());
  owner->session().addSources({path("docs")});
  ASSERT_TRUE(pumpUntil([this] { return !owner->session().adding(); }));
  owner->session().next();
  owner->processClicked();
  ASSERT_TRUE(pumpUntil([this] { return burnerStarts.size() == 1; }));
  int data = 0;
  for (const auto& line : job()) data += line.key == "DATA";
  EXPECT_EQ(data, 2);
}

// A data burner that cannot be started, that dies without its result, or
// that reports an error: the user is told, and Back leads on.
TEST_F(Nollis, AFailedBuildIsToldAndBackIsOffered) {
  enum class Way { Missing, Dies, Error };
  toConfirmation({path("readme.txt")});
  for (Way way : {Way::Missing, Way::Dies, Way::Error}) {
    SCOPED_TRACE(static_cast<int>(way));
    burnerThere = way != Way::Missing;
    QTest::mouseClick(form->btnProcess, Qt::LeftButton);
    if (way == Way::Dies) exits.back()(9);
    if (way == Way::Error) {
      burner("Error", "Disk full");
      exits.back()(1);
    }
    ASSERT_TRUE(pumpUntil([this] { return owner->build() == Build::Failed; }));
    ASSERT_TRUE(pumpUntil([this] { return !form->openNotices().isEmpty(); }));
    const QString shown = noticeText();
    EXPECT_TRUE(shown.contains(way == Way::Missing ? "could not be started"
                               : way == Way::Dies  ? "ended without"
                                                   : "Disk full"))
        << shown.toStdString();
    for (QMessageBox* box : form->openNotices()) box->accept();
    EXPECT_TRUE(form->btnBack->isVisible() && form->btnBack->isEnabled());
    EXPECT_TRUE(form->btnCancel->isEnabled());
  }
  QTest::mouseClick(form->btnBack, Qt::LeftButton);
  EXPECT_TRUE(owner->session().shown());
}

TEST_F(Nollis, AJobThatCannotBeWrittenIsToldAndProcessStaysOff) {
  fs::remove(owner->jobPath());
  fs::create_directories(owner->jobPath() / "in the way");
  QTest::mouseClick(form->btnNext, Qt::LeftButton);
  owner->session().addSources({path("readme.txt")});
  ASSERT_TRUE(pumpUntil([this] { return !owner->session().adding(); }));
  owner->session().next();
  ASSERT_TRUE(pumpUntil([this] { return !form->openNotices().isEmpty(); }));
  EXPECT_TRUE(noticeText().contains("cannot be written")) << noticeText().toStdString();
  EXPECT_FALSE(owner->buttons().process.enabled);
  EXPECT_TRUE(owner->buttons().back.enabled);
}

// The system refuses the job writer's thread beyond the retries: the writer
// reports it as a job it could not write, the window tells it, and the
// wizard goes on (Back to the compilation; a later Next writes the job).
TEST_F(Nollis, AJobWriterTheSystemRefusesIsToldAndBackIsOffered) {
  QTest::mouseClick(form->btnNext, Qt::LeftButton);
  owner->session().addSources({path("readme.txt")});
  ASSERT_TRUE(pumpUntil([this] { return !owner->session().adding(); }));
  {
    testenv::ShortStartLimit shortLimit;
    testenv::RefusingPort port(testenv::RefusingPort::What::Threads, 1 << 20);
    owner->session().next();
  }
  ASSERT_TRUE(pumpUntil([this] { return !form->openNotices().isEmpty(); }));
  EXPECT_TRUE(noticeText().contains("no thread could be started")) << noticeText().toStdString();
  EXPECT_FALSE(owner->buttons().process.enabled);
  for (QMessageBox* box : form->openNotices()) box->accept();
  QTest::mouseClick(form->btnBack, Qt::LeftButton);
  ASSERT_TRUE(owner->session().shown());
  owner->session().next();
  ASSERT_TRUE(pumpUntil([this] { return owner->jobWritten(); }));
  EXPECT_TRUE(owner->buttons().process.enabled);
}

}  // namespace
