// Tandrel's run owner on fake peers: the engine's tools are started through
// the owner and their records reach the engine; a blank first disc raises
// its box and goes to the reject place; the run's files go at close.
#include "frontends/boxset/engine/box_set_owner.h"

#include <gtest/gtest.h>

#include <fstream>

#include "frame/wizard/tests/fake_peers.h"
#include "suite/programs.h"
#include "tests/support/test_env.h"

using namespace frontendtest;

namespace {

class RunOwner : public boxset::BoxSetOwner {
 public:
  RunOwner() : BoxSetOwner(*suite::findApp("Tandrel")) {}
  void ShowStep() override { publishStep(); }
};

TEST(BoxSetOwner, TheEnginesToolsGoThroughTheOwnerAndABlankFirstDiscRaisesItsBox) {
  widgetApp();
  publishRobot();
  RunOwner owner;
  FakePeers peers(owner);
  std::vector<plat::ProgramStart> tools;
  peers.onTool = [&](const plat::ProgramStart& start, std::function<void(int)>) {
    tools.push_back(start);
    plat::StartResult result;
    result.started = true;
    return result;
  };
  owner.starter = peers.starter();
  std::vector<wizard::Notice> notices;
  QObject::connect(&owner, &wizard::WizardOwner::noticeRaised,
                   [&](const wizard::Notice& n) { notices.push_back(n); });
  ASSERT_TRUE(owner.start());
  ASSERT_TRUE(pumpUntil([&] { return owner.autoloaderView().writers.size() == 2; }));

  boxset::BoxSetSettings settings;
  settings.robot = owner.selectedAutoloader();
  settings.instanceName = owner.frame().szMailboxTitleTail;
  settings.tempFolder = testenv::root() / "Velmora Systems" / "Temp";
  ASSERT_TRUE(settings.valid());
  owner.startBoxSetRun(settings);
  EXPECT_EQ(peers.count(kFakeHarnel, "--action", "load"), 1);
  peers.post(plat::makeNotify("Autoloader", "E:", "load", "OK", ""));
  ASSERT_TRUE(
      pumpUntil([&] { return owner.cycle().writers()[0].state == drivecycle::kDetecting; }));
  owner.cycle().OnDiscReady('E', true);
  ASSERT_EQ(tools.size(), 1u);
  EXPECT_NE(tools[0].program.filename().string().find("Testrel"), std::string::npos);
  EXPECT_EQ(argument(tools[0], "--target"), "E:");

  peers.post(plat::makeNotify("Testrel", "E:", "E: SIM WRITER", "CD-R", "Blank\n700.00 MB"));
  ASSERT_TRUE(pumpUntil([&] { return !notices.empty(); }));
  EXPECT_TRUE(notices.back().text.startsWith("The first disc is an empty disc.\n"));
  EXPECT_EQ(peers.count(kFakeHarnel, "--action", "reject"), 1);
  EXPECT_EQ(peers.count(kFakeHarnel, "--action", "load"), 1);  // nothing else loaded

  // Whatever the run made goes when the program closes.
  const auto image = settings.tempFolder / (settings.instanceName + "_0.iso");
  std::ofstream(image) << "image";
  owner.engine().setList().add(boxset::SetDisc::State::Ready, "S1", "CD-ROM");
  owner.engine().setList().setImageBase(0, settings.tempFolder / (settings.instanceName + "_0"));
  owner.close();
  EXPECT_FALSE(std::filesystem::exists(image));
}

}  // namespace
