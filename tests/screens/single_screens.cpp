// Saves every page of the robot-drive programs (erase, disc to image,
// interleave copy, disc to hard disk) as PNG pictures, for people to look
// at (run by hand, not by the tests):
//
//   single_screens <folder>
//
// Each program runs offscreen in private folders on fake peers (a robot in
// the robot tree, a robots manager that answers at once, tools whose
// answers are posted here), through its steps to a run of a few discs and,
// for the disc to image and the interleave copy, its end.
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

#include "frontends/single/brenlo/brenlo_window.h"
#include "frontends/single/galdra/galdra_window.h"
#include "frontends/single/halvek/halvek_window.h"
#include "frontends/single/wendra/wendra_window.h"
#include "suite/suite_folders.h"
#include "tests/screens/wizard_shots.h"

namespace fs = std::filesystem;
using namespace frontendtest;

namespace {

// A program on fake peers whose tools start and answer as this helper posts,
// its window shown at the autoloader step.
template <typename App, typename Form>
struct Shot : screens::Wizard<App, Form> {
  explicit Shot(const char* program) : screens::Wizard<App, Form>(program) {
    this->toolsStart();
    opened = this->open(true, {620, 460});
    if (opened) this->show();
  }
  bool opened = false;
  void reserve() {
    this->owner.nextClicked();
    pumpUntil([&] { return this->owner.step() == 1; });
  }
};

}  // namespace

int main(int argc, char** argv) {
  screens::WizardHelper helper(argc, argv, "single_screens", "Writer only");
  if (helper.failure()) return helper.failure();
  const fs::path& out = helper.out();
  bool ok = true;
  const fs::path saving = helper.root() / "home" / "Images";
  fs::create_directories(saving);

  {
    Shot<wendra::WendraApp, wendra::TfrmMain> s("Wendra");
    if (!s.opened) return 1;
    ok = screens::saveAfter(100, s.form.get(), out, "wendra-1-autoloader.png") && ok;
    s.reserve();
    s.form->rbtnCustomDiscs->setChecked(true);
    s.form->cseDiscs->setValue(4);
    s.form->cbxEraseType->setCurrentIndex(1);
    ok = screens::saveAfter(100, s.form.get(), out, "wendra-2-settings.png") && ok;
    s.owner.nextClicked();
    s.discIn("E:");
    s.discIn("F:");
    s.post("Eraser", "E:", "Ereasing", "Progress", "64");
    s.post("Eraser", "F:", "Ereasing", "Progress", "21");
    ok = screens::saveAfter(100, s.form.get(), out, "wendra-3-run.png") && ok;
  }
  {
    Shot<halvek::HalvekApp, halvek::TfrmMain> s("Halvek");
    if (!s.opened) return 1;
    s.reserve();
    s.owner.saving.btnAddClick(saving);
    s.form->savingPage->showPaths();
    ok = screens::saveAfter(100, s.form.get(), out, "halvek-2-saving-paths.png") && ok;
    s.owner.nextClicked();
    s.form->rbtnCustomDiscs->setChecked(true);
    s.form->cseDiscs->setValue(3);
    s.form->ckbFileNameAsDiscTitle->setChecked(false);
    ok = screens::saveAfter(100, s.form.get(), out, "halvek-3-settings.png") && ok;
    s.owner.processClicked();
    s.discIn("E:");
    s.post("Testrel", "E:", "E: SIM", "DVD-ROM", "VOL1\nUsed Space=650.25");
    s.discIn("F:");
    s.post("Testrel", "F:", "F: SIM", "CD-R", "\nUsed Space=512.40\nAudio track");
    s.post("Grevik", "E:", "grab", "Progress", "45");
    s.post("Grevik", "F:", "grab", "Progress", "80");
    ok = screens::saveAfter(100, s.form.get(), out, "halvek-4-run.png") && ok;
    // Both discs read: their bars full (the audio CD's too).
    s.post("Grevik", "E:", "grab", "OK", (saving / "VOL1.iso").string());
    const fs::path temp = suite::makeTempFolder();
    for (int n = 1; n <= 12; ++n)
      std::ofstream(temp / ("Unnamed_" + std::to_string(n) + ".wav")) << "RIFF";
    s.post("Grevik", "F:", "grab", "OK", "Waves\nUnnamed");
    ok = screens::saveAfter(100, s.form.get(), out, "halvek-5-read.png") && ok;
  }
  {
    Shot<galdra::GaldraApp, galdra::TfrmMain> s("Galdra");
    if (!s.opened) return 1;
    s.reserve();
    s.form->cbxSpeed->setCurrentIndex(2);
    ok = screens::saveAfter(100, s.form.get(), out, "galdra-2-settings.png") && ok;
    s.owner.processClicked();
    s.discIn("E:");
    s.post("Testrel", "E:", "E: SIM", "DVD-ROM", "HOLIDAY\nUsed Space=3120.50");
    s.post("Grevik", "E:", "grab", "Progress", "55");
    ok = screens::saveAfter(100, s.form.get(), out, "galdra-3-run.png") && ok;
    // The master read; two blanks burned from it; the input bin runs empty.
    s.post("Grevik", "E:", "grab", "OK", "image");
    s.post("Autoloader", "E:", "unload", "OK");
    for (const char* drive : {"E:", "F:"}) {
      s.discIn(drive);
      s.post("Testrel", drive, std::string(drive) + " SIM", "DVD-R", "Blank\n4489.25 MB");
    }
    for (const char* drive : {"E:", "F:"}) {
      s.post("Corvath", drive, "burn", "OK", "");
      s.post("Autoloader", drive, "unload", "OK");
    }
    s.post("Autoloader", "E:", "load", "Error", "No disc");
    ok = screens::saveAfter(100, s.form.get(), out, "galdra-4-out-of-discs.png") && ok;
  }
  {
    Shot<brenlo::BrenloApp, brenlo::TfrmMain> s("Brenlo");
    if (!s.opened) return 1;
    s.reserve();
    s.owner.saving.btnAddClick(saving);
    s.form->savingPage->showPaths();
    s.owner.nextClicked();
    s.form->cseDelayTime->setValue(5);
    ok = screens::saveAfter(100, s.form.get(), out, "brenlo-3-settings.png") && ok;
    const fs::path disc = helper.root() / "disc";
    fs::create_directories(disc / "Photos");
    std::ofstream(disc / "Photos" / "beach.jpg") << std::string(300000, 'p');
    std::ofstream(disc / "notes.txt") << "notes";
    s.owner.discFolder = [&](int) { return disc; };
    s.owner.cseDelayTime = 0;
    s.owner.processClicked();
    s.discIn("E:");
    s.post("Testrel", "E:", "E: SIM", "DVD-ROM", "Archive 2019\nUsed Space=0.29");
    pump(300);
    // The disc copied: its row names the folder, the log counts the discs.
    pumpUntil([&] { return s.owner.discsCopied() == 1; });
    ok = screens::saveAfter(100, s.form.get(), out, "brenlo-4-run.png") && ok;
  }
  return ok ? 0 : 1;
}
