// Screenshots of the shared label dialogs, for people to look at: the label
// source dialog on each of its pages (for printers of type 1 and 4), the
// preview of a rendered design, the calibration dialog on both pages, and
// the print-area preset dialogs. Run by hand (no test runs it):
//
//   build/bin/label_dialogs_screens [output folder]     (default: ./screens)
//
// It works in private folders of its own with the sample designs and a
// simulated robot; no robots manager runs, so robot commands go nowhere. It writes
// label-source-*.png, preview.png, calibration-*.png and print-area-*.png
// (screen_look.h: the dark palette and the scale factor).
#include <QApplication>
#include <QEventLoop>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <string>

#include "devices/sim/world.h"
#include "labels/print/dialogs/forms/preview_form.h"
#include "labels/print/dialogs/forms/print_area_forms.h"
#include "labels/print/dialogs/forms/print_popup_form.h"
#include "labels/print/dialogs/forms/print_setting_form.h"
#include "labels/print/dialogs/model/print_area_presets.h"
#include "labels/print/dialogs/model/print_settings.h"
#include "labels/print/dialogs/tests/fake_host.h"
#include "platform/core/files.h"
#include "platform/registry/registry.h"
#include "suite/registry_keys.h"
#include "tests/screens/screen_app.h"

namespace fs = std::filesystem;
using namespace labeldialogs;
using namespace labelforms;

namespace {

using screens::pause;

bool save(QWidget* widget, const fs::path& file) {
  pause(150);
  return screens::saveAs(widget, file);
}

// The sample designs, with a defaults file for the template.
fs::path copySamples(const fs::path& root) {
  const fs::path samples = root / "Labels";
  fs::create_directories(samples);
  for (const auto& entry : fs::directory_iterator(LABEL_SAMPLES_DIR))
    if (entry.is_regular_file()) fs::copy_file(entry.path(), samples / entry.path().filename());
  plat::atomicReplace(samples / "template.txt",
                      "\"The Harbour Quartet\", \"Live at |l, |F |j\", \"Disc |p of 3\", "
                      "\"|^Limited edition\"\r\n");
  return samples;
}

void addRobot(const dialogtest::FakeHost& host) {
  auto robot = plat::RegistryKey::create(plat::RegRoot::CurrentUser,
                                         std::string(suite::kRobotTreeKey) + "\\" + host.robot);
  auto printer = robot->createSubkey("Printer1");
  printer->setString({}, host.printers.front());
  printer->setString("Left", "15");
  printer->setString("Top", "-8");
}

bool labelSourceScreens(dialogtest::FakeHost& host, const fs::path& samples, const fs::path& out) {
  QWidget mainWindow;
  mainWindow.setWindowTitle("Print Label");
  bool ok = true;
  {
    host.type = 1;
    LabelSource model(host, LabelSource::Mode::Wizard, samples.parent_path() / "Template");
    TfrmPrintPopup form(model, host, &mainWindow);
    form.show();
    ok = save(&form, out / "label-source-page0.png") && ok;
    model.setChoice(LabelSource::Choice::Template);
    model.chooseTemplate(samples / "template.jve");
    ok = save(&form, out / "label-source-fields.png") && ok;
    model.btnNextClick();
    model.SelectTint(2);
    ok = save(&form, out / "label-source-confirm-type1.png") && ok;
    form.hide();
  }
  host.type = 4;
  LabelSource model(host, LabelSource::Mode::Plain, samples.parent_path() / "Template");
  TfrmPrintPopup form(model, host, &mainWindow);
  form.show();
  model.chooseLabelFile(samples / "logo.jpg");
  ok = save(&form, out / "label-source-confirm-type4.png") && ok;

  model.chooseLabelFile(samples / "disc_label.jvd");
  TfrmPreview preview(model, host);
  bool shown = false;
  QObject::connect(&preview, &TfrmPreview::pictureShown, [&] { shown = true; });
  preview.show();
  for (int i = 0; i < 200 && !shown; ++i) pause(50);
  ok = save(&preview, out / "preview.png") && ok;
  form.hide();
  return ok;
}

bool calibrationScreens(dialogtest::FakeHost& host, const fs::path& out) {
  PrintSettings model(host, plat::programFolder());
  TfrmPrintSetting form(model, nullptr, true);
  form.show();
  bool ok = save(&form, out / "calibration-position.png");
  form.pgctlPrinterSetting->setCurrentIndex(1);
  ok = save(&form, out / "calibration-caddy-tg71a.png") && ok;
  model.btnNextClick();
  model.btnNextClick();  // the Bypass, which nobody answers here
  host.sink(plat::makeNotify("Autoloader", host.printers.front(), "Bypass", "OK",
                             "STEP-FORWARD\nZR_ROBOTS_OK"));
  pause(100);
  ok = save(&form, out / "calibration-caddy-step3.png") && ok;
  form.hide();

  host.writers = 0;
  PrintSettings other(host, plat::programFolder());
  TfrmPrintSetting second(other, nullptr, true);
  second.show();
  second.pgctlPrinterSetting->setCurrentIndex(1);
  ok = save(&second, out / "calibration-caddy-tg71c.png") && ok;
  second.hide();

  savePrintAreaPreset("CD 120 mm", 118, 22);
  savePrintAreaPreset("Mini CD / 80 mm", 78, 22);
  savePrintAreaPreset("Business card \\ wide hub", 110, 40);
  CalibrationValues values;
  TfrmSavePrintArea saveForm(values, {});
  saveForm.show();
  ok = save(&saveForm, out / "print-area-save.png") && ok;
  TfrmSelectPrintArea select({});
  select.show();
  ok = save(&select, out / "print-area-select.png") && ok;
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  screens::AppHelper helper(argc, argv);
  const fs::path& out = helper.out();

  // The simulated world holds the robot's printer (its paper source is the disc tray).
  sim::World::create(sim::worldFolder(), sim::defaultRobots(), true);
  dialogtest::FakeHost host;
  host.temp = helper.root() / "Temp";
  fs::create_directories(host.temp);
  host.renderer = plat::programFolder() / "Ulvic";
  host.designer = plat::programFolder() / "no-designer-here";
  addRobot(host);
  const fs::path samples = copySamples(helper.root());

  bool ok = labelSourceScreens(host, samples, out);
  ok = calibrationScreens(host, out) && ok;
  return ok ? 0 : 1;
}
