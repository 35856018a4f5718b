// Screenshots of the launcher's window, for people to look at: the Jobs,
// Tools and Bonus tabs with the suite's twelve applications registered (one
// picked in each), the language chooser, and the window in German. Run by
// hand (no test runs it):
//
//   build/bin/launcher_screens [output folder]     (default: ./screens)
//
// It works in private folders of its own: the applications are small
// stand-in programs registered as the suite's programs register themselves,
// beside the suite's own language files; nothing is started. It writes launcher-jobs.png,
// launcher-tools.png, launcher-bonus.png, launcher-language.png and launcher-deutsch.png
// (screen_look.h: the dark palette and the scale factor).
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QTabWidget>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "frame/app_registration.h"
#include "launcher/forms/main_form.h"
#include "platform/registry/registry.h"
#include "suite/programs.h"
#include "suite/registry_keys.h"
#include "tests/screens/screen_app.h"

namespace fs = std::filesystem;

namespace {

void write(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

bool save(QWidget* widget, const fs::path& file) {
  QApplication::processEvents();
  return screens::saveAs(widget, file);
}

}  // namespace

int main(int argc, char** argv) {
  screens::AppHelper helper(argc, argv);
  const fs::path& out = helper.out();

  const fs::path programs = helper.root() / "programs";
  fs::create_directories(programs);
  for (const char* name : {"Sorvik", "Tandrel", "Pellara", "Fennic", "Raskel", "Morvet", "Halvek",
                           "Brenlo", "Kestrin", "Wendra", "Nollis", "Galdra"}) {
    write(programs / name, "#!/bin/sh\nexit 0\n");
    fs::permissions(programs / name, fs::perms::owner_all);
    frame::RegisterAppInfo(*suite::findApp(name), programs / name);
  }
  const fs::path launcherPath = programs / "OrvanePro3";
  plat::RegistryKey::create(plat::RegRoot::CurrentUser, suite::kProductKey)
      ->setString({}, launcherPath.string());
  // The suite's own language files, as the build puts them beside the
  // programs: the languages the launcher offers and the names in German.
  for (const auto& file :
       fs::directory_iterator(fs::path(VELMORA_SOURCE_DIR) / "launcher/languages"))
    fs::copy_file(file.path(), programs / file.path().filename(),
                  fs::copy_options::overwrite_existing);

  launcher::LauncherApp app(launcherPath, [](const fs::path&, const std::vector<std::string>&) {
    plat::StartResult nothing;
    return nothing;
  });
  app.start();
  launcher::TfrmMain form(app);
  form.show();

  bool ok = true;
  const char* names[] = {"launcher-jobs.png", "launcher-tools.png", "launcher-bonus.png"};
  const int picks[] = {1, 3, 0};
  for (int tab = 0; tab < 3; ++tab) {
    form.PageControl1->setCurrentIndex(tab);
    form.list(static_cast<launcher::Tab>(tab))->setCurrentRow(picks[tab]);
    ok &= save(&form, out / names[tab]);
  }
  form.btnLanguageClick();
  form.cbxLanuages->setCurrentText("Deutsch");
  ok &= save(&form, out / "launcher-language.png");
  form.btnSetClick();
  form.PageControl1->setCurrentIndex(0);
  form.lvAppList->setCurrentRow(1);
  ok &= save(&form, out / "launcher-deutsch.png");
  return ok ? 0 : 1;
}
