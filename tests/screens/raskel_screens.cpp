// Saves the pages of the image-to-disc wizard as PNG pictures, for people to
// look at (run by hand, not by the tests):
//
//   raskel_screens <folder>
//
// The wizard runs offscreen in private folders on fake peers (a robot in the
// robot tree, a robots manager that answers at once); the image is a small
// file holding only an ISO 9660 volume descriptor.
#include <QLineEdit>
#include <QPushButton>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "frontends/image/raskel/image_wizard.h"
#include "frontends/image/raskel/main_form.h"
#include "tests/screens/wizard_shots.h"

namespace fs = std::filesystem;
using namespace frontendtest;

namespace {

void writeImage(const fs::path& path, const std::string& label) {
  fs::create_directories(path.parent_path());
  std::string bytes(18 * 2048, '\0');
  bytes[16 * 2048] = 1;
  bytes.replace(16 * 2048 + 1, 5, "CD001");
  bytes.replace(16 * 2048 + 40, 32, (label + std::string(32, ' ')).substr(0, 32));
  bytes[17 * 2048] = char(255);
  bytes.replace(17 * 2048 + 1, 5, "CD001");
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

int main(int argc, char** argv) {
  screens::WizardHelper helper(argc, argv, "raskel_screens");
  if (helper.failure()) return helper.failure();
  const fs::path& out = helper.out();
  const fs::path image = helper.root() / "home" / "Documents" / "Holiday 2024.iso";
  writeImage(image, "HOLIDAY_2024");

  screens::Wizard<raskel::ImageToDiscWizard, raskel::TfrmMain> shot("Raskel");
  raskel::ImageToDiscWizard& owner = shot.owner;
  if (!shot.open(true, {560, 420})) return 1;
  raskel::TfrmMain& form = *shot.form;
  form.chooseImage = [&] { return QString::fromStdString(image.string()); };
  bool ok = shot.saveAutoloader(out);

  owner.nextClicked();
  ok = pumpUntil([&] { return owner.step() == raskel::kStepBurnSettings; }) && ok;
  owner.setCopies(3);
  pump(200);
  ok = screens::save(&form, out, "02-burn-settings.png") && ok;

  owner.nextClicked();
  pump(200);
  ok = screens::save(&form, out, "03-confirm.png") && ok;
  return ok ? 0 : 1;
}
