// Saves every page of the robot-drive programs (erase, disc to image,
// interleave copy, disc to hard disk) as PNG pictures, for people to look
// at (run by hand, not by the tests):
//
//   single_screens <folder>
//
// Each program runs offscreen in private folders on fake peers (a robot in
// the robot tree, a robots manager that answers at once, tools whose
// answers are posted here), through its steps to a run of a few discs.
// QT_SCALE_FACTOR=2 gives the pictures at twice the size, SCREENS_PALETTE=dark
// the dark look.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QSpinBox>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "frame/wizard/tests/fake_peers.h"
#include "frontends/single/brenlo/brenlo_window.h"
#include "frontends/single/galdra/galdra_window.h"
#include "frontends/single/halvek/halvek_window.h"
#include "frontends/single/wendra/wendra_window.h"
#include "platform/mailbox/notify_message.h"
#include "suite/programs.h"
#include "tests/screens/screen_look.h"
#include "tests/screens/screen_save.h"
#include "tests/support/isolated_folders.h"

namespace fs = std::filesystem;
using namespace frontendtest;

namespace {

bool save(QWidget* widget, const fs::path& folder, const std::string& name) {
  pump(100);
  const fs::path file = folder / name;
  const bool saved = widget->grab().save(QString::fromStdString(file.string()));
  std::printf("%s %s\n", saved ? "saved" : "NOT SAVED", file.c_str());
  return saved;
}

// A program on fake peers whose tools start and answer as this helper posts.
template <typename App, typename Form>
struct Shot {
  App owner;
  FakePeers peers{owner};
  std::unique_ptr<Form> form;
  explicit Shot(const char* program) : owner(*suite::findApp(program)) {
    peers.onTool = [](const plat::ProgramStart&, std::function<void(int)>) {
      plat::StartResult result;
      result.started = true;
      return result;
    };
    owner.starter = peers.starter();
    owner.start();
    form = std::make_unique<Form>(owner, wizard::loadWizardCaptions(owner.texts(), true));
    form->resize(620, 460);
    form->show();
    pumpUntil([&] { return owner.buttons().next.enabled; });
  }
  void reserve() {
    owner.nextClicked();
    pumpUntil([&] { return owner.step() == 1; });
  }
  void post(const std::string& sender, const std::string& drive, const std::string& action,
            const std::string& result, const std::string& info = "") {
    peers.post(plat::makeNotify(sender, drive, action, result, info));
    pump(30);
  }
  void discIn(const std::string& drive) {
    post("Autoloader", drive, "load", "OK");
    owner.cycle().OnDiscReady(drive[0], true);
    pump(30);
  }
};

}  // namespace

int main(int argc, char** argv) {
  const auto folder = screens::outputFolder(argc, argv, "single_screens");
  if (!folder) return 2;
  const fs::path out = *folder;
  testenv::IsolatedFolders folders;
  if (folders.root().empty()) return 1;
  widgetApp();
  screens::useScreensLook();
  publishRobot("Writer only");
  bool ok = true;
  const fs::path saving = folders.root() / "home" / "Images";
  fs::create_directories(saving);

  {
    Shot<wendra::WendraApp, wendra::TfrmMain> s("Wendra");
    ok = save(s.form.get(), out, "wendra-1-autoloader.png") && ok;
    s.reserve();
    s.form->rbtnCustomDiscs->setChecked(true);
    s.form->cseDiscs->setValue(4);
    s.form->cbxEraseType->setCurrentIndex(1);
    ok = save(s.form.get(), out, "wendra-2-settings.png") && ok;
    s.owner.nextClicked();
    s.discIn("E:");
    s.discIn("F:");
    s.post("Eraser", "E:", "Ereasing", "Progress", "64");
    s.post("Eraser", "F:", "Ereasing", "Progress", "21");
    ok = save(s.form.get(), out, "wendra-3-run.png") && ok;
  }
  {
    Shot<halvek::HalvekApp, halvek::TfrmMain> s("Halvek");
    s.reserve();
    s.owner.saving.btnAddClick(saving);
    s.form->savingPage->showPaths();
    ok = save(s.form.get(), out, "halvek-2-saving-paths.png") && ok;
    s.owner.nextClicked();
    s.form->rbtnCustomDiscs->setChecked(true);
    s.form->cseDiscs->setValue(3);
    s.form->ckbFileNameAsDiscTitle->setChecked(false);
    ok = save(s.form.get(), out, "halvek-3-settings.png") && ok;
    s.owner.processClicked();
    s.discIn("E:");
    s.post("Testrel", "E:", "E: SIM", "DVD-ROM", "VOL1\nUsed Space=650.25");
    s.discIn("F:");
    s.post("Testrel", "F:", "F: SIM", "CD-R", "\nUsed Space=512.40\nAudio track");
    s.post("Grevik", "E:", "grab", "Progress", "45");
    s.post("Grevik", "F:", "grab", "Progress", "80");
    ok = save(s.form.get(), out, "halvek-4-run.png") && ok;
  }
  {
    Shot<galdra::GaldraApp, galdra::TfrmMain> s("Galdra");
    s.reserve();
    s.form->cbxSpeed->setCurrentIndex(2);
    ok = save(s.form.get(), out, "galdra-2-settings.png") && ok;
    s.owner.processClicked();
    s.discIn("E:");
    s.post("Testrel", "E:", "E: SIM", "DVD-ROM", "HOLIDAY\nUsed Space=3120.50");
    s.post("Grevik", "E:", "grab", "Progress", "55");
    ok = save(s.form.get(), out, "galdra-3-run.png") && ok;
  }
  {
    Shot<brenlo::BrenloApp, brenlo::TfrmMain> s("Brenlo");
    s.reserve();
    s.owner.saving.btnAddClick(saving);
    s.form->savingPage->showPaths();
    s.owner.nextClicked();
    s.form->cseDelayTime->setValue(5);
    ok = save(s.form.get(), out, "brenlo-3-settings.png") && ok;
    const fs::path disc = folders.root() / "disc";
    fs::create_directories(disc / "Photos");
    std::ofstream(disc / "Photos" / "beach.jpg") << std::string(300000, 'p');
    std::ofstream(disc / "notes.txt") << "notes";
    s.owner.discFolder = [&](int) { return disc; };
    s.owner.cseDelayTime = 0;
    s.owner.processClicked();
    s.discIn("E:");
    s.post("Testrel", "E:", "E: SIM", "DVD-ROM", "Archive 2019\nUsed Space=0.29");
    pump(300);
    ok = save(s.form.get(), out, "brenlo-4-run.png") && ok;
  }
  return ok ? 0 : 1;
}
