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

#include "frontends/data/pellara/explorer_form.h"
#include "frontends/image/nollis/data_to_image.h"
#include "frontends/image/nollis/main_form.h"
#include "tests/screens/wizard_shots.h"

namespace fs = std::filesystem;
using namespace frontendtest;

namespace {

// Only the size of the file counts here, so its content is one letter repeated. The parent folders
// are made first because ofstream creates none.
void writeFile(const fs::path& path, std::size_t bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << std::string(bytes, 'a');
}

}  // namespace

int main(int argc, char** argv) {
  screens::WizardHelper helper(argc, argv, "nollis_screens", nullptr);
  if (helper.failure()) return helper.failure();
  const fs::path& out = helper.out();
  const fs::path photos = helper.root() / "home" / "Pictures" / "Holiday 2024";
  for (const char* name : {"beach.jpg", "harbour.jpg", "market.jpg", "sunset.jpg"})
    writeFile(photos / name, 2'400'000);
  writeFile(photos / "notes.txt", 4000);
  const fs::path image = helper.root() / "home" / "Documents" / "Holiday 2024.iso";

  screens::Wizard<nollis::DataToImageWizard, nollis::TfrmMain> shot("Nollis");
  nollis::DataToImageWizard& owner = shot.owner;
  FakePeers& peers = shot.peers;
  shot.toolsStart();
  if (!shot.open(true)) return 1;
  nollis::TfrmMain& form = *shot.form;
  // The form gets its image path from this fixed answer in place of a choice by the user. The
  // lambda refers to image, which is declared before shot and so outlives the form.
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
  // Adding goes on while events are pumped, so the picture has to wait until the session is no
  // longer adding.
  pumpUntil([&] { return !owner.session().adding(); });
  pump(800);
  // save() stands left of && so that it still runs after an earlier picture has failed.
  ok = screens::save(&explorer, out, "02-compilation.png") && ok;

  owner.session().next();
  pumpUntil([&] { return owner.jobWritten(); });
  pump(200);
  ok = screens::save(&form, out, "03-confirm.png") && ok;

  owner.processClicked();
  // This record plays the burner's part, and the wait gives the wizard time to take the 64 from it
  // before the page is saved.
  peers.post(plat::makeNotify("Trimbor", "", "burn", "Progress", "64\n"));
  pumpUntil([&] { return owner.progress() == 64; });
  pump(200);
  ok = screens::save(&form, out, "04-building.png") && ok;

  // An OK for the same burn ends the build; the wait lets the wizard reach Done before the last
  // picture.
  peers.post(plat::makeNotify("Trimbor", "", "burn", "OK", ""));
  pumpUntil([&] { return owner.build() == nollis::DataToImageWizard::Build::Done; });
  pump(200);
  ok = screens::save(&form, out, "05-done.png") && ok;
  return ok ? 0 : 1;
}
