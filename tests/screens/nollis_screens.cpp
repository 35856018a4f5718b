// Saves the pages of the data-to-image program and its compilation window as
// PNG pictures, for people to look at (run by hand, not by the tests):
//
//   nollis_screens <folder>
//
// The program runs offscreen in private folders; the data burner's records
// are posted here, so no burner runs.
#include <QPushButton>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "frame/wizard/tests/fake_peers.h"
#include "frontends/data/pellara/explorer_form.h"
#include "frontends/image/nollis/data_to_image.h"
#include "frontends/image/nollis/main_form.h"
#include "platform/mailbox/notify_message.h"
#include "suite/programs.h"
#include "tests/screens/screen_look.h"
#include "tests/screens/screen_save.h"
#include "tests/support/isolated_folders.h"

namespace fs = std::filesystem;
using namespace frontendtest;

namespace {

void writeFile(const fs::path& path, std::size_t bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << std::string(bytes, 'a');
}

}  // namespace

int main(int argc, char** argv) {
  const auto folder = screens::outputFolder(argc, argv, "nollis_screens");
  if (!folder) return 2;
  const fs::path out = *folder;
  testenv::IsolatedFolders folders;
  if (folders.root().empty()) return 1;
  widgetApp();
  screens::useScreensLook();
  const fs::path photos = folders.root() / "home" / "Pictures" / "Holiday 2024";
  for (const char* name : {"beach.jpg", "harbour.jpg", "market.jpg", "sunset.jpg"})
    writeFile(photos / name, 2'400'000);
  writeFile(photos / "notes.txt", 4000);
  const fs::path image = folders.root() / "home" / "Documents" / "Holiday 2024.iso";

  nollis::DataToImageWizard owner(*suite::findApp("Nollis"));
  FakePeers peers(owner);
  peers.onTool = [](const plat::ProgramStart&, std::function<void(int)>) {
    plat::StartResult started;
    started.started = true;
    return started;
  };
  owner.starter = peers.starter();
  if (!owner.start()) return 1;
  nollis::TfrmMain form(owner, wizard::loadWizardCaptions(owner.texts(), true));
  form.chooseImagePath = [&] { return QString::fromStdString(image.string()); };
  form.show();
  owner.setDiscTitle(QStringLiteral("Holiday 2024"));
  pump(200);
  bool ok = screens::save(&form, out, "01-format.png");

  owner.nextClicked();
  pellara::TfrmExplorer& explorer = *form.frmExplorer;
  explorer.resize(900, 660);
  explorer.ListSourceFolder(QString::fromStdString(photos.string()));
  owner.session().addSources({QString::fromStdString(photos.string())});
  pumpUntil([&] { return !owner.session().adding(); });
  pump(800);
  ok = screens::save(&explorer, out, "02-compilation.png") && ok;

  owner.session().next();
  pumpUntil([&] { return owner.jobWritten(); });
  pump(200);
  ok = screens::save(&form, out, "03-confirm.png") && ok;

  owner.processClicked();
  peers.post(plat::makeNotify("Trimbor", "", "burn", "Progress", "64\n"));
  pumpUntil([&] { return owner.progress() == 64; });
  pump(200);
  ok = screens::save(&form, out, "04-building.png") && ok;

  peers.post(plat::makeNotify("Trimbor", "", "burn", "OK", ""));
  pumpUntil([&] { return owner.build() == nollis::DataToImageWizard::Build::Done; });
  pump(200);
  ok = screens::save(&form, out, "05-done.png") && ok;
  return ok ? 0 : 1;
}
