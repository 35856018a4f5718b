// Saves the pages of the disc-copy wizard as PNG pictures, for people to
// look at (run by hand, not by the tests):
//
//   morvet_screens <folder>
//
// The wizard runs offscreen in private folders on fake peers (a robot in the
// robot tree, a robots manager that answers at once, tools that answer as
// the test says) and a simulated world with a drive G: outside the robot.
#include <QPushButton>
#include <cstdio>
#include <filesystem>

#include "devices/sim/world.h"
#include "frame/wizard/tests/fake_peers.h"
#include "frontends/image/morvet/disc_copy_wizard.h"
#include "frontends/image/morvet/main_form.h"
#include "suite/programs.h"
#include "tests/screens/screen_look.h"
#include "tests/screens/screen_save.h"
#include "tests/support/isolated_folders.h"

namespace fs = std::filesystem;
using namespace frontendtest;

int main(int argc, char** argv) {
  const auto folder = screens::outputFolder(argc, argv, "morvet_screens");
  if (!folder) return 2;
  const fs::path out = *folder;
  testenv::IsolatedFolders folders;
  if (folders.root().empty()) return 1;
  widgetApp();
  screens::useScreensLook();
  if (!sim::World::create(sim::worldFolder(), sim::defaultRobots(), {sim::localDrive('G')}, true))
    return 1;
  publishRobot();

  morvet::DiscCopyWizard owner(*suite::findApp("Morvet"));
  FakePeers peers(owner);
  peers.onTool = [](const plat::ProgramStart&, std::function<void(int)>) {
    plat::StartResult started;
    started.started = true;
    return started;
  };
  owner.starter = peers.starter();
  if (!owner.start()) return 1;
  morvet::TfrmMain form(owner, wizard::loadWizardCaptions(owner.texts(), true));
  form.resize(560, 420);
  form.show();
  bool ok = pumpUntil([&] { return form.btnNext->isEnabled(); });
  pump(200);
  ok = screens::save(&form, out, "01-autoloader.png") && ok;

  owner.nextClicked();
  peers.post(plat::makeNotify("Testrel", "G:", "", "DVD-ROM", "HOLIDAY_2024\nUsed Space=3512.40"));
  ok = pumpUntil([&] { return form.btnNext->isEnabled(); }) && ok;
  pump(200);
  ok = screens::save(&form, out, "02-source.png") && ok;

  owner.nextClicked();
  owner.setCopies(2);
  pump(200);
  ok = screens::save(&form, out, "03-burn-settings.png") && ok;

  owner.nextClicked();
  pump(200);
  ok = screens::save(&form, out, "04-confirm.png") && ok;

  owner.processClicked();
  peers.post(plat::makeNotify("Grevik", "G:", "", "Progress", "40"));
  ok = pumpUntil([&] { return owner.grabPercent() == 40; }) && ok;
  pump(200);
  ok = screens::save(&form, out, "05-reading-the-master.png") && ok;
  return ok ? 0 : 1;
}
