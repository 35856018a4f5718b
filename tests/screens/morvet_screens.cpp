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
#include "frontends/image/morvet/disc_copy_wizard.h"
#include "frontends/image/morvet/main_form.h"
#include "tests/screens/wizard_shots.h"

namespace fs = std::filesystem;
using namespace frontendtest;

int main(int argc, char** argv) {
  screens::WizardHelper helper(argc, argv, "morvet_screens");
  if (helper.failure()) return helper.failure();
  const fs::path& out = helper.out();
  if (!sim::World::create(sim::worldFolder(), sim::defaultRobots(), {sim::localDrive('G')}, true))
    return 1;

  screens::Wizard<morvet::DiscCopyWizard, morvet::TfrmMain> shot("Morvet");
  morvet::DiscCopyWizard& owner = shot.owner;
  FakePeers& peers = shot.peers;
  shot.toolsStart();
  if (!shot.open(true, {560, 420})) return 1;
  morvet::TfrmMain& form = *shot.form;
  bool ok = shot.saveAutoloader(out);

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
