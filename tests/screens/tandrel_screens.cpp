// Saves every page of the box-set program, Tandrel, as PNG pictures, for
// people to look at (run by hand, not by the tests):
//
//   tandrel_screens <folder>
//
// Tandrel runs offscreen in private folders on fake peers (a robot with two
// writers and a printer in the robot tree, a robots manager that answers at
// once, tools whose answers are posted here): the autoloader page, the
// settings with a label per set disc, the label assignment, the stamp
// dialog on the first disc's label, the output order and a run reading its
// set. QT_SCALE_FACTOR=2 gives the pictures at twice the size,
// SCREENS_PALETTE=dark the dark look.
#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <cstdio>
#include <filesystem>

#include "frontends/boxset/labels/forms/assign_labels_form.h"
#include "frontends/boxset/labels/forms/stamp_form.h"
#include "frontends/boxset/tandrel/tandrel_window.h"
#include "tests/screens/wizard_shots.h"

namespace fs = std::filesystem;
using namespace frontendtest;

namespace {

// A cover picture as a user might choose one.
fs::path coverPicture(const fs::path& folder, const QString& title, QColor from, QColor to) {
  QImage picture(600, 600, QImage::Format_RGB32);
  QPainter painter(&picture);
  QLinearGradient gradient(0, 0, 600, 600);
  gradient.setColorAt(0, from);
  gradient.setColorAt(1, to);
  painter.fillRect(picture.rect(), gradient);
  QFont font = painter.font();
  font.setPixelSize(54);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(QRect(0, 110, 600, 120), Qt::AlignCenter, title);
  painter.end();
  const fs::path file = folder / (title.toStdString() + ".jpg");
  picture.save(QString::fromStdString(file.string()), "JPG");
  return file;
}

}  // namespace

int main(int argc, char** argv) {
  screens::WizardHelper helper(argc, argv, "tandrel_screens", "Writer-Printer");
  if (helper.failure()) return helper.failure();
  const fs::path& out = helper.out();
  const fs::path labels = helper.root() / "home" / "Labels";
  fs::create_directories(labels);
  const fs::path covers[] = {
      coverPicture(labels, "Part One", QColor(20, 60, 140), QColor(90, 160, 220)),
      coverPicture(labels, "Part Two", QColor(120, 30, 60), QColor(230, 120, 90)),
      coverPicture(labels, "Part Three", QColor(20, 100, 60), QColor(140, 210, 120))};

  screens::Wizard<tandrel::TandrelApp, tandrel::TfrmMain> shot(
      "Tandrel", [](const std::string&) { return 4; });
  tandrel::TandrelApp& owner = shot.owner;
  shot.toolsStart();
  if (!shot.open(true, {620, 460})) return 1;
  tandrel::TfrmMain& form = *shot.form;
  shot.show();
  bool ok = screens::saveAfter(150, &form, out, "tandrel-1-autoloader.png");

  owner.nextClicked();
  pumpUntil([&] { return owner.step() == tandrel::TandrelApp::StepSettings; });
  form.rbtnAssignDiscs->setChecked(true);
  form.cseDiscs->setValue(3);
  form.cseSetCopies->setValue(2);
  owner.labelChoices().requestOneFile(false);
  for (int disc = 0; disc < 3; ++disc)
    owner.labelChoices().chooseForRows({disc}, {covers[disc], {}});
  ok = screens::saveAfter(150, &form, out, "tandrel-2-settings.png") && ok;

  {
    boxsetforms::TfrmAssignLabels assign(
        owner.labelChoices(), [] { return std::nullopt; }, &form);
    assign.show();
    assign.lvDiscLabels->topLevelItem(1)->setSelected(true);
    ok = screens::saveAfter(150, &assign, out, "tandrel-assign-labels.png") && ok;
  }
  {
    // Leaving the settings page makes the labels; the stamp goes on them.
    QObject::disconnect(&owner, &tandrel::TandrelApp::stampDialogRequested, &form, nullptr);
    owner.stampDialog().settings().prefix = "SET ";
    owner.stampDialog().settings().number = "001";
    owner.stampDialog().settings().sizeIndex = 0;
    owner.nextClicked();
    boxsetforms::TfrmMergeLabel stamp(owner.stampDialog(), "&Next", &form);
    stamp.show();
    pumpUntil([&] { return !owner.stampDialog().waitingForFirstBitmap(); }, 20000);
    ok = screens::saveAfter(150, &stamp, out, "tandrel-stamp.png") && ok;
    owner.stampAccepted();
  }
  form.rbtnModeSerial->setChecked(true);
  ok = screens::saveAfter(150, &form, out, "tandrel-3-output.png") && ok;

  owner.processClicked();
  shot.recordPause = 40;
  shot.discIn("E:");
  shot.post("Testrel", "E:", "E: SIM", "CD-ROM", "PART ONE\nUsed Space=412.30");
  shot.discIn("F:");
  shot.post("Testrel", "F:", "F: SIM", "CD-ROM", "PART TWO\nUsed Space=388.10");
  shot.post("Grevik", "E:", "grab", "Progress", "64");
  shot.post("Grevik", "F:", "grab", "Progress", "27");
  ok = screens::saveAfter(150, &form, out, "tandrel-4-run.png") && ok;
  return ok ? 0 : 1;
}
