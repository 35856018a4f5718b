// Saves every page of the data-disc wizard as a PNG picture, for people to
// look at (run by hand, not by the tests):
//
//   pellara_screens <folder>
//
// The wizard runs offscreen in private folders on fake peers (a robot in the
// robot tree, a robots manager that answers at once, a queue manager that
// refuses the job), with a small tree of files added to the disc.
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "frontends/common/forms/burn_options_dialog.h"
#include "frontends/data/pellara/adding_dialog.h"
#include "frontends/data/pellara/explorer_form.h"
#include "frontends/data/pellara/main_form.h"
#include "frontends/data/pellara/span_mode_dialog.h"
#include "frontends/data/wizard/data_disc_wizard.h"
#include "tests/screens/wizard_shots.h"

namespace fs = std::filesystem;
using namespace frontendtest;

namespace {

void writeFile(const fs::path& path, std::size_t bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << std::string(bytes, 'p');
}

// Builds the folder that the compilation window lists as its source. The files hold filler of
// different sizes, and the folder without files gives the disc an empty directory to show. The
// caller adds only a part of the tree.
fs::path sampleTree(const fs::path& root) {
  const fs::path tree = root / "home" / "Documents" / "Summer Project";
  writeFile(tree / "Photos" / "beach.jpg", 2'400'000);
  writeFile(tree / "Photos" / "harbour.png", 1'100'000);
  writeFile(tree / "Music" / "evening.mp3", 5'300'000);
  writeFile(tree / "report.pdf", 820'000);
  writeFile(tree / "budget.ods", 48'000);
  writeFile(tree / "notes.txt", 3'000);
  writeFile(tree / "setup.sh", 1'200);
  fs::create_directories(tree / "Empty Folder");
  return tree;
}

}  // namespace

int main(int argc, char** argv) {
  screens::WizardHelper helper(argc, argv, "pellara_screens");
  if (helper.failure()) return helper.failure();
  const fs::path& out = helper.out();
  const fs::path tree = sampleTree(helper.root());

  screens::Wizard<pellara::DataDiscWizard, pellara::TfrmMain> shot("Pellara");
  pellara::DataDiscWizard& owner = shot.owner;
  FakePeers& peers = shot.peers;
  if (!shot.open(false, {560, 420})) return 1;
  pellara::TfrmMain& form = *shot.form;
  bool ok = shot.saveAutoloader(out);

  owner.nextClicked();
  pump(50);
  ok = screens::save(&form, out, "02-format.png") && ok;

  owner.nextClicked();
  pellara::TfrmExplorer& explorer = *form.frmExplorer;
  explorer.resize(900, 640);
  explorer.ListSourceFolder(QString::fromStdString(tree.string()));
  // Two folders and two single files go onto the disc: 2,400,000 + 1,100,000 + 820,000 + 3,000 =
  // 4,323,000 bytes, which leaves the disc far from full until the video is added.
  owner.session().addSources({QString::fromStdString((tree / "Photos").string()),
                              QString::fromStdString((tree / "report.pdf").string()),
                              QString::fromStdString((tree / "notes.txt").string()),
                              QString::fromStdString((tree / "Empty Folder").string())});
  pumpUntil([&] { return !owner.adding(); });
  pump(400);
  ok = screens::save(&explorer, out, "03-compilation.png") && ok;

  // A video too big for the DVD: the bar turns red and Next says why.
  const fs::path video = helper.root() / "home" / "Videos" / "holiday.iso";
  fs::create_directories(video.parent_path());
  // resize_file needs an existing file, so an empty one is created and closed first.
  std::ofstream(video, std::ios::binary).close();
  // 5121 MiB is 5,369,757,696 bytes, more than the roughly 4.7 billion of a single-layer DVD. The
  // ull suffix matters, as the shifted value does not fit a 32-bit int.
  fs::resize_file(video, 5121ull << 20);  // sparse
  owner.session().addSources({QString::fromStdString(video.string())});
  pumpUntil([&] { return !owner.adding(); });
  pump(400);
  ok = screens::save(&explorer, out, "03-overfull.png") && ok;
  owner.session().next();
  pumpUntil([&] { return !form.openNotices().isEmpty(); });
  // The wait can end without a notice, and back() must not be called on an empty list.
  if (!form.openNotices().isEmpty()) {
    ok = screens::save(form.openNotices().back(), out, "03-overfull-refused.png") && ok;
    // The notice is closed here so that the wait for the queue manager's refusal at the end does
    // not find this one still open.
    form.openNotices().back()->accept();
  }
  // With the video gone the content fits again, and the next call of next() can lead on to the
  // settings.
  owner.session().removeEntries({QStringLiteral("holiday.iso")}, {});
  pump(400);

  // The labels are filled in by hand, since no adding is running at this point; the count is
  // sample text and not a result. adjustSize() follows, so the window fits these texts.
  form.frmDropping->lblItemGoing->setText(QString::fromStdString((tree / "Music").string()) +
                                          "/evening.mp3");
  form.frmDropping->lblCount->setText("12 entries added");
  form.frmDropping->show();
  form.frmDropping->adjustSize();
  ok = screens::save(form.frmDropping, out, "04-adding.png") && ok;
  form.frmDropping->hide();

  owner.session().next();
  owner.setCopies(25);
  pump(50);
  ok = screens::save(&form, out, "05-settings.png") && ok;

  owner.showingBurnOptions();
  form.frmAdvaced->activate();
  // click() also emits the clicked signal, which setChecked() would not, so the dialog reacts as
  // it does to a user.
  form.frmAdvaced->ckbEmulate->click();
  form.frmAdvaced->show();
  form.frmAdvaced->adjustSize();
  ok = screens::save(form.frmAdvaced, out, "06-burn-options.png") && ok;
  form.frmAdvaced->hide();

  // The dialog is shown directly for its picture, and no answer is taken from it.
  form.frmSpanMode->show();
  form.frmSpanMode->adjustSize();
  ok = screens::save(form.frmSpanMode, out, "06-span-mode.png") && ok;
  form.frmSpanMode->hide();

  owner.nextClicked();
  pump(50);
  ok = screens::save(&form, out, "07-confirm.png") && ok;

  peers.onKestrin = [&](const plat::ProgramStart& start, std::function<void(int)>) {
    peers.post(plat::makeLogInfo("Kestrin", "Queue Manager",
                                 "[ZR_Spooler:] Job file [" + argument(start, "--SOURCE") +
                                     "] refused: no writer of the robot takes the disc type."));
  };
  owner.processClicked();
  pumpUntil([&] { return !form.openNotices().isEmpty(); });
  if (!form.openNotices().isEmpty())
    ok = screens::save(form.openNotices().back(), out, "08-refused.png") && ok;
  return ok ? 0 : 1;
}
