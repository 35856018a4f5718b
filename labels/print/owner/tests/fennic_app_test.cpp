// The print-label program's owner without any window: the autoloader check,
// the reservation, the label source choice, the covers and the job rows,
// Process, closing during a run, the robot going offline.
#include <algorithm>

#include "labels/print/owner/tests/owner_fixture.h"

using namespace ownertest;

TEST_F(OwnerTest, FromTheRobotListThroughTheStepsToTheFirstLoad) {
  addRobot("Printer only", {"Disc Printer"});
  start(4);
  EXPECT_EQ(app->szJobName(), "Fennic1");
  listRobots();
  // The chosen robot is shown and checked for itself.
  EXPECT_TRUE(app->robotShown);
  EXPECT_EQ(app->PrinterLabels, std::vector<std::string>{"Disc Printer"});
  EXPECT_EQ(app->txtType, "Printer only");
  EXPECT_TRUE(startedWith("--caller OrvanePro3:Fennic1 --action Check --target " + kRobot));
  EXPECT_FALSE(app->nextEnabled());
  answer("Check", kRobot, "OK", "Free");
  EXPECT_EQ(app->txtStatus, "Free");
  EXPECT_TRUE(app->nextEnabled());
  EXPECT_EQ(app->run().printerType(), 4);

  app->btnNextClick();
  EXPECT_TRUE(startedWith("--caller OrvanePro3:Fennic1 --action Reserve --target " + kRobot));
  EXPECT_EQ(labelRequests, 0);
  answer("Reserve", kRobot, "OK", " ");
  EXPECT_EQ(labelRequests, 1);

  FennicApp::LabelChoice choice;
  choice.source = (testenv::root() / "label.bmp").string();
  choice.qualityIndex = 2;
  app->labelSourceChosen(choice);
  EXPECT_EQ(app->nStep, 2);
  EXPECT_EQ(app->cseCopies, 1);
  app->cseCopies = 2;
  app->btnNextClick();
  ASSERT_EQ(app->covers().size(), 1u);
  EXPECT_EQ(app->covers()[0].copies, "2");
  EXPECT_EQ(app->covers()[0].quality, 0);  // a direct printer takes its own
  EXPECT_EQ(app->covers()[0].templateData, "");
  app->btnNextClick();
  EXPECT_EQ(app->nStep, 4);
  ASSERT_EQ(app->run().jobRows().size(), 1u);
  EXPECT_EQ(app->run().jobRows()[0].progress, "0 / 2");
  EXPECT_EQ(app->run().jobRows()[0].status, kRowWaiting);

  // The cover's file is a bitmap: its disc is loaded at once.
  ASSERT_TRUE(plat::atomicReplace(choice.source, "BM a picture"));
  app->btnProcessClick();
  settle();
  EXPECT_TRUE(startedWith("--caller OrvanePro3:Fennic1 --action load --target \"Disc Printer\""));
}

TEST_F(OwnerTest, AnswersOutsideTheirStepChangeNothingAndARefusedReserveSaysWhy) {
  addRobot("Printer only", {"Disc Printer"});
  start();
  listRobots();
  answer("Check", kRobot, "OK", "Occupied");
  EXPECT_FALSE(app->nextEnabled());
  answer("Check", kRobot, "OK", "Free");
  app->btnNextClick();
  answer("Reserve", kRobot, "Error", "Occupied");
  EXPECT_EQ(app->txtStatus, "Occupied");
  EXPECT_FALSE(app->nextEnabled());
  EXPECT_EQ(labelRequests, 0);

  // A "Free" answer while a reservation is on its way offers no Next.
  answer("Check", kRobot, "OK", "Free");
  app->btnNextClick();
  answer("Check", kRobot, "OK", "Free");
  EXPECT_FALSE(app->nextEnabled());
  answer("Reserve", kRobot, "OK", " ");
  app->labelSourceChosen({"/labels/a.bmp", 1, false, {}});
  // At step 2 a "Free" answer and a late "Reserve" change nothing.
  app->btnNextClick();
  ASSERT_EQ(app->nStep, 3);
  const bool next = app->nextEnabled();
  answer("Check", kRobot, "OK", "Free");
  answer("Reserve", kRobot, "OK", " ");
  EXPECT_EQ(app->nextEnabled(), next);
  EXPECT_EQ(app->nStep, 3);
  EXPECT_EQ(labelRequests, 1);
}

TEST_F(OwnerTest, ATemplateCoverCarriesItsFieldTextsAndTheQualityOfADrivePrinter) {
  addRobot("Printer only", {"H:"});
  start(1);
  reserve();
  FennicApp::LabelChoice choice{"/labels/t.jve", 0, true, {"A", "say \"hi\"", ""}};
  app->labelSourceChosen(choice);
  app->btnNextClick();
  ASSERT_EQ(app->covers().size(), 1u);
  EXPECT_EQ(app->covers()[0].templateData, "\"A\",\"say \"\"hi\"\"\",\"\"");
  EXPECT_EQ(app->covers()[0].quality, 1);
  // Another cover keeps the first, and Remove takes what is selected.
  app->btnAnotherCoverClick();
  answer("Reserve", kRobot, "OK", " ");
  EXPECT_EQ(labelRequests, 2);
  app->labelSourceChosen({"/labels/b.bmp", 2, false, {}});
  app->btnNextClick();
  ASSERT_EQ(app->covers().size(), 2u);
  EXPECT_EQ(app->covers()[1].quality, 3);
  app->btnRemoveSelectClick({0});
  ASSERT_EQ(app->covers().size(), 1u);
  EXPECT_EQ(app->covers()[0].file, "/labels/b.bmp");
}

TEST_F(OwnerTest, ClosingDuringARunAsksOnceAndTheProgramEndsWhenTheLastDiscIsOut) {
  addRobot("Printer only", {"Disc Printer"});
  start(4);
  reserve();
  const fs::path label = testenv::root() / "label.bmp";
  ASSERT_TRUE(plat::atomicReplace(label, "BM a picture"));
  app->labelSourceChosen({label.string(), 1, false, {}});
  app->cseCopies = 3;
  app->btnNextClick();
  app->btnNextClick();
  app->btnProcessClick();
  settle();
  const std::size_t before = boxes.size();
  EXPECT_FALSE(app->requestClose());
  EXPECT_FALSE(app->requestClose());
  EXPECT_EQ(boxes.size(), before + 1);  // asked once
  ASSERT_TRUE(answerNotice);
  answerNotice(true);
  // A disc lay in the printer: it goes to the reject place, then the
  // program ends, having loaded nothing more.
  answer("load", "Disc Printer", "Error", "Has disc");
  EXPECT_TRUE(startedWith("--action reject --target \"Disc Printer\""));
  EXPECT_EQ(closes, 0);
  answer("reject", "Disc Printer", "OK", " ");
  EXPECT_EQ(closes, 1);
  std::size_t loads = 0;
  for (const auto& s : started) loads += s.find("--action load") != std::string::npos;
  EXPECT_EQ(loads, 1u);
}

TEST_F(OwnerTest, TheRobotGoingOfflineIsToldAndTheWizardStartsAgain) {
  addRobot("Printer only", {"Disc Printer"});
  start();
  reserve();
  app->labelSourceChosen({"/labels/a.bmp", 1, false, {}});
  addRobot("Printer only", {"Disc Printer"}, {}, false);
  answer("Refresh", "", "OK", " ");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Selected autoloader went offline.");
  EXPECT_EQ(app->nStep, 1);
  EXPECT_EQ(app->txtStatus, "");
  EXPECT_TRUE(app->frame().autoloaders.szSelectedAutoloader.empty());
}

TEST_F(OwnerTest, ALabelFileFromTheDesignerBecomesTheLabelSource) {
  start();
  int delivered = 0;
  QObject::connect(app.get(), &FennicApp::labelFileDelivered, [&] { ++delivered; });
  const std::string path = "/home/user/Labels/new label.jvd";
  app->frame().router.handle(
      plat::COPYDATA_LABEL_FILE,
      QByteArray::fromStdString(plat::utf16ToLeBytes(plat::utf8ToUtf16(path))));
  // The record reaches the owner through its queue: wait for it, not for idle.
  ASSERT_TRUE(until([&] { return delivered > 0; }));
  settle();
  EXPECT_EQ(delivered, 1);
  EXPECT_EQ(app->wszLabelSource, path);
}

TEST_F(OwnerTest, WithNoRobotListedTheListIsReadAgainWithoutALoopOfChecks) {
  auto tree = plat::RegistryKey::create(plat::RegRoot::CurrentUser, suite::kRobotTreeKey);
  tree->setString({}, (testenv::root() / "no-robots-manager").string());
  start();
  const auto checks = [this] {
    return std::count_if(started.begin(), started.end(), [](const std::string& s) {
      return s.find("--action Check") != std::string::npos;
    });
  };
  // Each answer to a Check without a robot reads the list again; the
  // reading asks the robots manager once, not at every answer.
  for (int answers = 0; answers < 5; ++answers) listRobots();
  EXPECT_EQ(checks(), 1);
  EXPECT_FALSE(app->robotShown);
  EXPECT_TRUE(app->frame().autoloaders.szSelectedAutoloader.empty());
  // The user's choice with no robot listed has nothing to check.
  app->cbxAutoloadersChange(0);
  for (int answers = 0; answers < 3; ++answers) listRobots();
  EXPECT_EQ(checks(), 1);
}
