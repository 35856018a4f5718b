// The wizard pattern's owner in the robot-drive style, on fake peers: the
// robot's "Check" answer decides Next, and the chosen robot going offline
// brings the error box and the first step back.
#include <gtest/gtest.h>

#include "frame/wizard/tests/fake_peers.h"
#include "platform/core/text.h"
#include "platform/mailbox/notify_message.h"
#include "platform/registry/registry.h"
#include "suite/programs.h"
#include "suite/registry_keys.h"

using namespace frontendtest;

namespace {

// The smallest owner that can run: showing a step only publishes it, and goTo opens setStep to the
// tests, so they can change step without clicking through.
class PlainWizard : public wizard::WizardOwner {
 public:
  PlainWizard() : WizardOwner(*suite::findApp("Halvek"), {wizard::CheckStyle::RobotFree, 5}) {}
  void ShowStep() override { publishStep(); }
  void goTo(int step) { setStep(step); }
};

class WizardOwnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    widgetApp();
    // The robot and the fake starter must be in place before a test calls start(), or the owner
    // would find no robot and start programs by other means.
    publishRobot();
    QObject::connect(&owner, &wizard::WizardOwner::noticeRaised,
                     [this](const wizard::Notice& n) { notices.push_back(n.text); });
    owner.starter = peers.starter();
  }
  PlainWizard owner;
  // Declared after the owner it refers to, so it is built later and destroyed first.
  FakePeers peers{owner};
  std::vector<QString> notices;
};

}  // namespace

// Runs both answers through one owner, so the second round also shows that Next is taken back
// after it was enabled.
TEST_F(WizardOwnerTest, FreeEnablesNextAndAnyOtherAnswerOnlyShows) {
  for (const auto& [answer, next] : {std::pair{"Free", true}, std::pair{"Occupied", false}}) {
    SCOPED_TRACE(answer);
    peers.checkAnswer = answer;
    // Only the first round starts the owner; in the second it already has its mailbox caption.
    if (owner.frame().szMailboxTitle().empty()) {
      ASSERT_TRUE(owner.start());
    }
    owner.chooseAutoloader(0);
    // Waits for the status to equal this round's answer. In the second round the old "Free" is
    // still there at first and must not be taken for the result.
    ASSERT_TRUE(pumpUntil([&] { return owner.autoloaderView().status == answer; }));
    EXPECT_EQ(owner.buttons().next.enabled, next);
    // The robot's own "Check" names the robot.
    EXPECT_GE(peers.count(kFakeHarnel, "--target", kRobotId), 1);
  }
}

// Another program releases the robot, or takes it: the first step finds out
// by itself, and Next follows.
TEST_F(WizardOwnerTest, TheChosenRobotIsAskedAgainWhetherFreeOrNot) {
  peers.checkAnswer = "Occupied";
  ASSERT_TRUE(owner.start());
  ASSERT_TRUE(pumpUntil([&] { return owner.autoloaderView().status == "Occupied"; }));
  EXPECT_FALSE(owner.buttons().next.enabled);
  peers.checkAnswer = "Free";
  // Nothing here prompts the owner: the changed answer is seen only when it asks again by itself.
  // That is why the limit is 20 seconds instead of the usual 10.
  ASSERT_TRUE(pumpUntil([&] { return owner.buttons().next.enabled; }, 20000));
  EXPECT_EQ(owner.autoloaderView().status, "Free");
  peers.checkAnswer = "Occupied";
  ASSERT_TRUE(pumpUntil([&] { return !owner.buttons().next.enabled; }, 20000));
  EXPECT_EQ(owner.autoloaderView().status, "Occupied");
}

TEST_F(WizardOwnerTest, TheChosenRobotGoingOfflineShowsTheBoxAndTheFirstStep) {
  ASSERT_TRUE(owner.start());
  ASSERT_TRUE(pumpUntil([&] { return owner.buttons().next.enabled; }));
  // Leaves the first step, so that the return to step 0 checked below is a real change.
  owner.goTo(1);
  // The tree is changed before the "Refresh" record is posted, so the robot is already offline
  // when the record is handled.
  plat::RegistryKey::open(plat::RegRoot::CurrentUser,
                          std::string(suite::kRobotTreeKey) + "\\" + kRobotId)
      ->setDword("Online", 0);
  peers.post(plat::makeNotify("Autoloader", "", "Refresh", "", ""));
  ASSERT_TRUE(pumpUntil([&] { return !notices.empty(); }));
  // Comparing the whole list also proves that the box was raised once and no other notice came
  // with it.
  EXPECT_EQ(notices, std::vector<QString>{"Selected autoloader went offline."});
  EXPECT_EQ(owner.step(), 0);
  EXPECT_TRUE(owner.selectedAutoloader().empty());
  EXPECT_FALSE(owner.buttons().next.enabled);
}

TEST_F(WizardOwnerTest, ALabelFileFromTheDesignerReachesTheProgram) {
  ASSERT_TRUE(owner.start());
  QString arrived;
  QObject::connect(&owner, &wizard::WizardOwner::labelFileArrived,
                   [&](const QString& path) { arrived = path; });
  // Handed straight to the router, because post() packs a notify record, while this message is the
  // bare path as little-endian UTF-16.
  owner.frame().router.handle(
      plat::COPYDATA_LABEL_FILE,
      QByteArray::fromStdString(plat::utf16ToLeBytes(u"/labels/Sommer.JVD")));
  // Accepts a signal sent during the call above as well as one sent later from the event loop.
  EXPECT_TRUE(pumpUntil([&] { return !arrived.isEmpty(); }, 3000));
  EXPECT_EQ(arrived, "/labels/Sommer.JVD");
}
