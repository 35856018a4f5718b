// The data-disc wizard end to end on the simulated world: the robots
// manager, the queue manager and the worker tools run as programs; the test
// drives the wizard's windows offscreen from the robot to Process, and finds
// the burned discs in the output bin with the compiled files on them.
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTreeView>
#include <iostream>
#include <set>

#include "frontends/data/pellara/explorer_form.h"
#include "frontends/data/pellara/source_list.h"
#include "frontends/data/pellara/tests/pellara_fixture.h"
#include "platform/mailbox/mailbox.h"
#include "platform/registry/registry.h"
#include "suite/registry_keys.h"
#include "tests/support/robot_tree.h"
#include "tests/support/running_program.h"
#include "tests/support/sim_world.h"
#include "frame/wizard/tests/click_when_ready.h"

using namespace pellaratest;
using namespace frontendtest;
using namespace std::chrono_literals;

namespace {

// Unlike the fixture on fake peers, this one runs the real managers, so its waits are far longer
// and TearDown has programs to end.
class PellaraRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    widgetApp();
    world_ = testenv::freshWorld();
    // Three blanks for a job of two copies, so the input bin can show that just two were taken.
    testenv::addBlankDiscs(*world_, 3);
    plat::RegistryKey::create(plat::RegRoot::CurrentUser, suite::kMakerKey)->setDword("Debug", 1);
    source_ = testenv::root() / "road source";
    writeFile(source_ / "readme.txt", 1000);
    writeFile(source_ / "docs" / "notes.txt", 70000);
    fs::create_directories(source_ / "docs" / "empty");
  }
  // The window goes before the owner it refers to, and both before the programs they talk to. The
  // queue manager is stopped ahead of the robots manager, the reverse of their start.
  void TearDown() override {
    form_.reset();
    owner_.reset();
    if (HasFailure()) showLogs();
    kestrin_.stop();
    harnel_.stop([] {
      // The message carries its terminating zero as part of the text, hence the explicit '\0'
      // added to the string.
      plat::mailbox::send(suite::kRobotManagerCaption, 0, std::string("--action shutdown") + '\0');
    });
  }
  static void showLogs() {
    std::vector<fs::path> logs;
    // Without the skip option a folder that may not be read would end the walk with an exception,
    // and the logs would be lost.
    for (const auto& entry : fs::recursive_directory_iterator(
             testenv::root(), fs::directory_options::skip_permission_denied))
      if (entry.path().extension() == ".log") logs.push_back(entry.path());
    for (const auto& log : logs) std::cerr << "---- " << log << "\n" << std::ifstream(log).rdbuf();
  }

  // The robots manager must report "Ready" before the queue manager is started, and the queue
  // manager counts as up once its mailbox exists. Each wait is bounded at 30 seconds, so a program
  // that hangs fails the test instead of blocking it.
  void startPrograms() {
    harnel_ = testenv::RunningProgram("Harnel");
    ASSERT_TRUE(harnel_.started()) << harnel_.error();
    ASSERT_TRUE(testenv::waitFor([] { return testenv::robotReport() == "Ready"; }, 30s));
    kestrin_ = testenv::RunningProgram("Kestrin");
    ASSERT_TRUE(kestrin_.started()) << kestrin_.error();
    ASSERT_TRUE(testenv::waitFor(
        [] { return plat::mailbox::exists(suite::kQueueManagerCaption, 1s); }, 30s));
  }
  void openWizard() {
    // No starter or answer limit is replaced here, so the wizard reaches the running programs by
    // its own means.
    owner_ = std::make_unique<pellara::DataDiscWizard>(*suite::findApp("Pellara"));
    std::string error;
    ASSERT_TRUE(owner_->start(&error)) << error;
    form_ = std::make_unique<pellara::TfrmMain>(*owner_,
                                                wizard::loadWizardCaptions(owner_->texts(), false));
    form_->show();
  }
  // Waits for the button instead of demanding it at once, since a step may become ready only after
  // a real program has answered.
  void click(QPushButton* button) {
    ASSERT_TRUE(frontendtest::clickWhenReady(button, 30000));
  }

  // The files on a disc of the output bin, as an outside reader lists them.
  static std::set<std::string> filesOn(const sim::DiscRef& disc) {
    // With -J isoinfo reads the Joliet names, and with -f it prints full paths from the disc's
    // root, folders included. The disc must therefore be burned with a Joliet file system for the
    // comparison to hold.
    const auto r =
        testenv::run("/usr/bin/isoinfo",
                     {"-J", "-f", "-i", (disc.folder / sim::trackFileName(1)).string()}, 30s);
    // A set makes the order in which the image lists its entries irrelevant.
    std::set<std::string> files;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
      if (!line.empty()) files.insert(line);
    return files;
  }

  // Optional because the world is made in SetUp, not when the fixture is constructed.
  std::optional<sim::World> world_;
  fs::path source_;
  testenv::RunningProgram harnel_, kestrin_;
  std::unique_ptr<pellara::DataDiscWizard> owner_;
  std::unique_ptr<pellara::TfrmMain> form_;
};

}  // namespace

TEST_F(PellaraRoad, AJobMadeInTheWizardEndsAsDiscsInTheOutputBinWithItsFiles) {
  startPrograms();
  openWizard();
  // The robot, its writers and the robots manager's answer.
  click(form_->btnNext);
  ASSERT_EQ(owner_->step(), 3);
  // The key goes to the file system box, one entry up from its preset. The choice matters at the
  // end, where filesOn reads the Joliet tree.
  form_->cbxFornat->setFocus();
  QTest::keyClick(form_->cbxFornat, Qt::Key_Up);  // ISO9660 JOLIET
  form_->edDiscTitle->selectAll();
  QTest::keyClicks(form_->edDiscTitle, "ROAD");
  click(form_->btnNext);

  pellara::TfrmExplorer& explorer = *form_->frmExplorer;
  ASSERT_TRUE(pumpUntil([&] { return explorer.isVisible(); }));
  explorer.edCurrentPath->setText(QString::fromStdString(source_.string()));
  QTest::keyClick(explorer.edCurrentPath, Qt::Key_Return);
  // The rows inside the source folder are selected, not the folder itself, so the paths on the
  // disc start at its root: "/readme.txt", not "/road source/readme.txt".
  explorer.lvSourceItems->selectAll();
  QTest::keyClick(explorer.lvSourceItems, Qt::Key_Return);
  ASSERT_TRUE(pumpUntil([&] { return !owner_->adding(); }));
  // The two are readme.txt and docs/notes.txt; the folder docs/empty goes onto the disc but is no
  // file.
  ASSERT_EQ(owner_->compilation().fileCount(), 2u);
  click(explorer.btnNext);

  form_->cseCopies->setValue(2);
  click(form_->btnNext);
  ASSERT_EQ(owner_->step(), 6);
  bool closed = false;
  // Connected before the click, so that a close during the click is not missed.
  QObject::connect(owner_.get(), &wizard::WizardOwner::closed, [&] { closed = true; });
  click(form_->btnProcess);
  // The queue manager took the job: the wizard ends.
  ASSERT_TRUE(pumpUntil([&] { return closed; }, 60000))
      << "notices open: " << form_->openNotices().size();

  // The wizard closes when the job is taken, not when it is done, so the burning is waited for
  // separately, two copies within 120 seconds.
  ASSERT_TRUE(testenv::waitFor([&] { return world_->discCount(testenv::kOutputBin) == 2u; }, 120s))
      << "output bin: " << world_->discCount(testenv::kOutputBin);
  // Every copy is read, so one bad disc fails the test and its serial names it.
  for (const auto& disc : world_->discsIn(testenv::kOutputBin))
    EXPECT_EQ(filesOn(disc),
              (std::set<std::string>{"/docs", "/docs/empty", "/docs/notes.txt", "/readme.txt"}))
        << disc.serial;
  // Three blanks less two copies leaves one; a further disc drawn from the bin would show here.
  EXPECT_EQ(world_->discCount(testenv::kInputBin), 1u);
}
