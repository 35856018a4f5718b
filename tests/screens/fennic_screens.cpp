// Screenshots of the print-label program's main window, for people to look
// at: the chosen autoloader (step 1), a cover (step 2), the cover list
// (step 3) and a running print (step 4). Run by hand (no test runs it):
//
//   build/bin/fennic_screens [output folder]     (default: ./screens)
//
// It works in private folders of its own with a simulated robot and starts
// no other program: the robots manager's moves are made in the simulated
// world here and answered to the owner directly; the printer library prints
// on the simulated printer. It writes fennic-step1.png,
// fennic-label-source.png and fennic-label-confirm.png (the label source
// dialog in the window's place), fennic-step2.png, fennic-step3.png and
// fennic-step4.png.
#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "devices/sim/world.h"
#include "labels/print/fennic/main_form.h"
#include "platform/core/text.h"
#include "platform/mailbox/notify_message.h"
#include "platform/registry/registry.h"
#include "suite/programs.h"
#include "suite/registry_keys.h"
#include "tests/screens/screen_app.h"

namespace fs = std::filesystem;
using namespace fennic;

namespace {

const std::string kRobot = "20240101000001";
const std::string kPrinter = "Velmora Disc Printer (simulated)";

// The robot of the simulated world as the robots manager publishes it.
void publishRobot() {
  auto tree = plat::RegistryKey::create(plat::RegRoot::CurrentUser, suite::kRobotTreeKey);
  // A robots manager that does not exist: nothing the window asks of it runs.
  tree->setString({}, (fs::temp_directory_path() / "no-robots-manager").string());
  auto robot = tree->createSubkey(kRobot);
  robot->setString({}, "Front Robot");
  robot->setString("Model", "Velmora DiscRobot 3000 (simulated)");
  robot->setString("Style", "Writer-Printer");
  robot->setDword("Online", 1);
  robot->setDword("Writers", 2);
  robot->setDword("Printers", 1);
  robot->createSubkey("Writer1")->setString({}, "E: VELMORA SIM-DVDRW");
  robot->createSubkey("Writer2")->setString({}, "F: VELMORA SIM-DVDRW");
  robot->createSubkey("Printer1")->setString({}, kPrinter);
}

using screens::pause;

bool save(QWidget* widget, const fs::path& file) { return screens::saveAs(widget, file); }

void answer(FennicApp& app, const std::string& device, const char* action, const char* info) {
  app.frame().router.handle(plat::COPYDATA_NOTIFY,
                            QByteArray::fromStdString(plat::packNotify(
                                plat::makeNotify("Autoloader", device, action, "OK", info))),
                            true);
}

// Stands in for the robots manager: each command the owner starts is
// carried out in the simulated world and answered.
struct Robot {
  sim::World& world;
  FennicApp& app;
  std::vector<std::vector<std::string>> commands;
  std::size_t served = 0;

  void serve() {
    while (served < commands.size()) {
      const std::vector<std::string> args = commands[served++];
      if (args.size() < 6) continue;
      const std::string& verb = args[3];
      const sim::Place printer = sim::Place::printer(1, 1);
      if (verb == "load") {
        world.move(sim::Place::inputBin(1, 1), printer);
      } else if (verb == "unload") {
        world.move(printer, sim::Place::outputBin(1, 1));
      } else if (verb == "reject") {
        world.move(printer, sim::Place::reject(1));
      } else {
        continue;
      }
      answer(app, args[5], verb.c_str(), " ");
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  // Prints slow enough to be seen running.
  setenv("VELMORA_TIME_SCALE", "0.1", 0);
  screens::AppHelper helper(argc, argv);
  const fs::path& out = helper.out();

  std::string error;
  if (!sim::World::create(sim::worldFolder(), sim::defaultRobots(), true, &error)) {
    std::fprintf(stderr, "fennic_screens: no simulated world: %s\n", error.c_str());
    return 1;
  }
  auto world = sim::World::open(&error);
  world->addDiscs(sim::Place::inputBin(1, 1), 8,
                  [] { return sim::Medium::blankDisc(sim::discTypeByName("dvd-r").value_or(0)); });
  publishRobot();
  const fs::path labels = helper.root() / "Labels";
  fs::create_directories(labels);
  const fs::path samples = fs::path(VELMORA_SOURCE_DIR) / "labels/render/samples";
  fs::copy_file(samples / "logo.jpg", labels / "Summer Festival.jpg");
  fs::copy_file(samples / "disc_label.jvd", labels / "Numbered Discs.jvd");

  const suite::AppInfo& info = *suite::findApp("Fennic");
  FennicApp app(info);
  Robot robot{*world, app, {}, 0};
  app.starter = [&robot](const plat::ProgramStart& start, std::function<void(int)>) {
    robot.commands.push_back(start.args);
    plat::StartResult result;
    result.started = true;
    return result;
  };
  if (!app.start(&error)) {
    std::fprintf(stderr, "fennic_screens: %s\n", error.c_str());
    return 1;
  }
  LabelDialogs dialogs(app, helper.root() / "Program");
  TfrmMain form(app, dialogs, wizard::loadWizardCaptions(app.texts(), false));
  form.show();
  pause(200);

  // Step 1: the robots manager lists the robot and finds it free.
  answer(app, "Version 2.9.9.7", "Check", "Single");
  pause(300);
  answer(app, kRobot, "Check", "Free");
  pause(300);
  bool ok = save(&form, out / "fennic-step1.png");

  // The reservation: the label source dialog takes the window's place;
  // the user picks the label picture.
  app.btnNextClick();
  answer(app, kRobot, "Reserve", " ");
  pause(300);
  ok = save(form.frmPrintPopup.get(), out / "fennic-label-source.png") && ok;
  // A template without its defaults file: the dialog says why.
  const fs::path bare = labels / "Bare Template.jve";
  fs::copy_file(samples / "disc_label.jvd", bare);
  form.frmPrintPopup->rbtnFromTemplate->setChecked(true);
  dialogs.source().chooseTemplate(bare);
  pause(100);
  for (QMessageBox* box : form.frmPrintPopup->findChildren<QMessageBox*>()) {
    if (!box->isVisible()) continue;
    ok = save(box, out / "fennic-template-refused.png") && ok;
    box->accept();
  }
  form.frmPrintPopup->rbtnFromFile->setChecked(true);
  dialogs.source().chooseLabelFile(labels / "Summer Festival.jpg");
  pause(100);
  ok = save(form.frmPrintPopup.get(), out / "fennic-label-confirm.png") && ok;

  // Step 2: the label picture with three copies.
  dialogs.source().btnOKClick();
  form.cseCopies->setValue(3);
  pause(100);
  ok = save(&form, out / "fennic-step2.png") && ok;

  // Step 3: a second cover, a label design.
  app.btnNextClick();
  app.labelSourceChosen({(labels / "Numbered Discs.jvd").string(), 2, false, {}});
  form.cseCopies->setValue(2);
  app.btnNextClick();
  pause(100);
  ok = save(&form, out / "fennic-step3.png") && ok;

  // Step 4: the run, with the second disc being printed.
  app.btnNextClick();
  app.btnProcessClick();
  for (int i = 0; i < 400; ++i) {
    robot.serve();
    pause(20);
    const auto& devices = app.run().deviceSlots();
    if (app.run().m_nDoneDiscNumber >= 1 && !devices.empty() && devices[0].step.progress() >= 40) break;
  }
  ok = save(&form, out / "fennic-step4.png") && ok;
  app.close();
  return ok ? 0 : 1;
}
