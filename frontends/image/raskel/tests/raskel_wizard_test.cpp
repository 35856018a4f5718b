// The image-to-disc wizard in its windows, offscreen, on fake peers: the
// image chosen behind the autoloader step's Next and its label on the pages,
// the "Burn Image" job written into the robot's queue folder and handed to
// the queue manager, a job that cannot be written shown with the wizard
// kept, and the ".O3I" projects with what they cannot bring back.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <fstream>
#include <memory>

#include "frontends/common/job_handover.h"
#include "frontends/common/tests/wizard_fixture.h"
#include "frontends/image/raskel/image_wizard.h"
#include "frontends/image/raskel/main_form.h"
#include "suite/jobfile.h"
#include "suite/programs.h"
#include "suite/suite_folders.h"
#include "tests/support/test_env.h"

namespace {

using namespace frontendtest;
namespace fs = std::filesystem;
using raskel::kStepAutoloader;
using raskel::kStepBurnSettings;
using raskel::kStepConfirm;

// An image with an ISO 9660 primary volume descriptor labelled `label`
// (filled with blanks, as image makers write it), nothing else.
fs::path isoImage(const std::string& name, const std::string& label) {
  std::string bytes(18 * 2048, '\0');
  std::string pvd(2048, '\0');
  pvd[0] = 1;
  pvd.replace(1, 5, "CD001");
  pvd.replace(40, 32, (label + std::string(32, ' ')).substr(0, 32));
  bytes.replace(16 * 2048, 2048, pvd);
  bytes[17 * 2048] = char(255);
  bytes.replace(17 * 2048 + 1, 5, "CD001");
  const fs::path path = testenv::root() / name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

class RaskelWizard : public WizardFixture<raskel::ImageToDiscWizard, raskel::TfrmMain> {
 protected:
  void SetUp() override {
    widgetApp();
    publishRobot();
    image = isoImage("holiday.iso", "HOLIDAY");
    makeOwner("Raskel");
    startAndShow();
    if (form) form->chooseImage = [this] { return chosen; };
  }
  void toBurnSettings() {
    ASSERT_TRUE(pumpUntil([this] { return form->btnNext->isEnabled(); }));
    chosen = QString::fromStdString(image.string());
    QTest::mouseClick(form->btnNext, Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([this] { return owner->step() == kStepBurnSettings; }));
  }
  void toConfirmation() {
    toBurnSettings();
    QTest::mouseClick(form->btnNext, Qt::LeftButton);
    ASSERT_EQ(owner->step(), kStepConfirm);
  }
  // Process, with a queue manager that takes the job; the job's lines.
  std::vector<jobfile::Line> processed() {
    queueManagerTakesJobs();
    bool closed = false;
    QObject::connect(owner.get(), &wizard::WizardOwner::closed, [&] { closed = true; });
    QTest::mouseClick(form->btnProcess, Qt::LeftButton);
    EXPECT_TRUE(pumpUntil([&] { return closed; }));
    EXPECT_EQ(job.parent_path().filename(), kRobotId);
    return jobOf(job);
  }

  fs::path image;
  QString chosen;
};

TEST_F(RaskelWizard, NextAsksForTheImageAndACancelledDialogStays) {
  ASSERT_TRUE(pumpUntil([this] { return form->btnNext->isEnabled(); }));
  chosen.clear();
  QTest::mouseClick(form->btnNext, Qt::LeftButton);
  ASSERT_TRUE(settle());
  EXPECT_EQ(owner->step(), kStepAutoloader);
  EXPECT_TRUE(form->btnOpenJob->isVisible());

  toBurnSettings();
  EXPECT_EQ(form->txtImagePath->text(), chosen);
  EXPECT_EQ(form->txtDiscTitleStep5->text(), "HOLIDAY");
  EXPECT_EQ(owner->speeds().value(0), "MAX");
  EXPECT_GT(owner->speeds().size(), 3);  // every media class's speeds
  QTest::mouseClick(form->btnBack, Qt::LeftButton);
  EXPECT_EQ(owner->step(), kStepAutoloader);
}

TEST_F(RaskelWizard, ProcessQueuesABurnImageJobWithTheImageAndEnds) {
  toBurnSettings();
  owner->setCopies(3);
  owner->chooseSpeed(owner->speeds().value(1));
  QTest::mouseClick(form->btnNext, Qt::LeftButton);
  EXPECT_EQ(form->txtStep6DiscTitle->text(), "HOLIDAY");
  EXPECT_EQ(form->txtStep6Copies->text(), "3");
  EXPECT_EQ(form->txtStep6Print->text(), "No label");
  form->edJobTitle->clear();
  QTest::keyClicks(form->edJobTitle, "Holiday copies");
  const auto lines = processed();
  std::vector<std::string> keys;
  for (const auto& line : lines) keys.push_back(line.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"AUTOLOADER", "CLIENTID", "JOBTYPE", "JOBTITLE",
                                            "PRIORITY", "FILESYSTEM", "COPIES", "SPEED", "LABEL",
                                            "IMAGEFILE"}));
  EXPECT_EQ(valuesOf(lines, "AUTOLOADER"), (std::vector<std::string>{kRobotId}));
  EXPECT_EQ(valuesOf(lines, "JOBTYPE"), (std::vector<std::string>{"Burn Image"}));
  EXPECT_EQ(valuesOf(lines, "JOBTITLE"), (std::vector<std::string>{"Holiday copies"}));
  // What the confirmation showed: the image's title, no file system of its own.
  EXPECT_EQ(valuesOf(lines, "FILESYSTEM"), (std::vector<std::string>{""}));
  EXPECT_EQ(valuesOf(lines, "COPIES"), (std::vector<std::string>{"3"}));
  EXPECT_EQ(valuesOf(lines, "SPEED"),
            (std::vector<std::string>{owner->speeds().value(1).toStdString()}));
  EXPECT_EQ(valuesOf(lines, "LABEL"), (std::vector<std::string>{"HOLIDAY"}));
  EXPECT_EQ(valuesOf(lines, "IMAGEFILE"), (std::vector<std::string>{image.string()}));
  EXPECT_EQ(peers->count(kFakeHarnel, "--action", "Release"), 1);
}

// A label chosen in the label dialog travels with the job: its file, the
// print quality and the merge-field texts, page numbers dropped (an image
// is one disc); the label's macros take the image's own title.
TEST_F(RaskelWizard, TheChosenLabelGoesWithTheJobAndItsMacrosNameTheImage) {
  toBurnSettings();
  EXPECT_EQ(owner->labelMacros().discTitle, "HOLIDAY");
  const fs::path label = testenv::root() / "cover.jve";
  std::ofstream(label) << "design";
  owner->labelChosen(QString::fromStdString(label.string()), 2,
                     {QStringLiteral("Disc |p"), QStringLiteral("Holiday")});
  EXPECT_TRUE(form->ckbPrint->isChecked());
  QTest::mouseClick(form->btnNext, Qt::LeftButton);
  EXPECT_EQ(form->txtStep6Print->text(), QString::fromStdString(label.string()));
  const auto lines = processed();
  EXPECT_EQ(valuesOf(lines, "PRINTLABEL"), (std::vector<std::string>{label.string()}));
  EXPECT_EQ(valuesOf(lines, "QUALITY"), (std::vector<std::string>{"2"}));
  EXPECT_EQ(valuesOf(lines, "FIELDTEXT"), (std::vector<std::string>{"Disc ", "Holiday"}));
}

// A queue folder that cannot be made (a file stands in its place): the job
// is not written, the user is told, and the wizard stays as it was.
TEST_F(RaskelWizard, AJobThatCannotBeWrittenIsShownAndTheWizardStays) {
  toConfirmation();
  const fs::path queue = suite::suiteFolders().queue / kRobotId;
  fs::remove_all(queue);
  std::ofstream(queue) << "in the way";
  QTest::mouseClick(form->btnProcess, Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return !form->openNotices().isEmpty(); }));
  EXPECT_TRUE(noticeText().contains("The job cannot be written")) << noticeText().toStdString();
  EXPECT_EQ(owner->step(), kStepConfirm);
  EXPECT_TRUE(form->btnProcess->isEnabled());
  EXPECT_EQ(peers->count(kFakeKestrin, "--CALLER", "ZR_Raskel:"), 0);
}

TEST_F(RaskelWizard, AProjectBringsBackTheJobAndTheImagesLabel) {
  toBurnSettings();
  owner->setCopies(7);
  QTest::mouseClick(form->btnNext, Qt::LeftButton);
  const fs::path project = testenv::root() / "holiday.O3I";
  ASSERT_TRUE(owner->saveProject(project));

  QTest::mouseClick(form->btnBack, Qt::LeftButton);
  QTest::mouseClick(form->btnBack, Qt::LeftButton);
  image = isoImage("other.iso", "OTHER");
  toBurnSettings();
  owner->setCopies(1);
  QTest::mouseClick(form->btnNext, Qt::LeftButton);
  owner->openProject(project);
  ASSERT_TRUE(pumpUntil([this] { return !owner->readingLabel(); }));
  EXPECT_TRUE(form->openNotices().isEmpty()) << noticeText().toStdString();
  EXPECT_EQ(owner->step(), kStepConfirm);
  EXPECT_EQ(owner->settings().copies, 7);
  EXPECT_TRUE(owner->imageFile().endsWith("holiday.iso"));
  EXPECT_EQ(form->txtStep6DiscTitle->text(), "HOLIDAY");
}

// What a project cannot bring back is named in one "Load Failed" box: a job
// of another program is not taken at all; a missing image leaves the chosen
// one (the rest of the project is taken); a number that is none keeps the
// value before.
TEST_F(RaskelWizard, ProjectsThatCannotBeTakenWholeAreShown) {
  toConfirmation();
  const struct {
    const char* name;
    std::string text;
    const char* shown;
  } cases[] = {
      {"data.O3I", "JOBTYPE=Burn Data\r\nCOPIES=4\r\n", "does not mismach"},
      {"gone.O3I", "JOBTYPE=Burn Image\r\nCOPIES=4\r\nIMAGEFILE=/nowhere/gone.iso\r\n",
       "/nowhere/gone.iso"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path project = testenv::root() / c.name;
    std::ofstream(project, std::ios::binary) << c.text;
    owner->openProject(project);
    ASSERT_TRUE(pumpUntil([&] { return !form->openNotices().isEmpty(); }));
    EXPECT_TRUE(noticeText().contains(c.shown)) << noticeText().toStdString();
    EXPECT_TRUE(owner->imageFile().endsWith("holiday.iso"));
    closeNotices();
    ASSERT_TRUE(settle());
  }
  const fs::path bad = testenv::root() / "bad.O3I";
  std::ofstream(bad, std::ios::binary) << "JOBTYPE=Burn Image\r\nCOPIES=ten\r\n";
  owner->openProject(bad);
  ASSERT_TRUE(settle());
  closeNotices();
  EXPECT_EQ(owner->settings().copies, 4);  // from the project before
  EXPECT_TRUE(owner->imageFile().endsWith("holiday.iso"));
}

}  // namespace
