// Tandrel's window over its owner: the settings page's controls reach the
// owner (a given set shows its count, one label or one per disc, asked
// before choices are lost), leaving it shows the stamp dialog whose Next
// leads to the output page, and the output pictures follow the order.
#include "frontends/boxset/tandrel/tandrel_window.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <memory>

#include "frame/wizard/tests/fake_peers.h"
#include "frontends/boxset/labels/forms/stamp_form.h"
#include "suite/programs.h"
#include "tests/support/test_env.h"

using namespace frontendtest;
using tandrel::TandrelApp;
namespace fs = std::filesystem;

namespace {

// Answers the next window of type `Window` once it shows (looked for every
// 10 ms, for at most 10 s).
template <typename Window>
void answerNextModal(std::function<void(Window*)> press) {
  auto* timer = new QTimer;
  auto tries = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, press, tries] {
    Window* window = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* candidate = qobject_cast<Window*>(top); candidate && candidate->isVisible())
        window = candidate;
    if (!window && ++*tries < 1000) return;
    timer->stop();
    timer->deleteLater();
    if (window) press(window);
  });
  timer->start(10);
}

}  // namespace

TEST(TandrelWindow, TheSettingsLeadThroughTheStampDialogToTheOutputPage) {
  widgetApp();
  publishRobot("Writer-Printer");
  TandrelApp owner(*suite::findApp("Tandrel"), [](const std::string&) { return 1; });
  FakePeers peers(owner);
  owner.starter = peers.starter();
  ASSERT_TRUE(owner.start());
  tandrel::TfrmMain form(owner, wizard::loadWizardCaptions(owner.texts(), true));
  form.show();
  ASSERT_TRUE(pumpUntil([&] { return owner.buttons().next.enabled; }));
  owner.nextClicked();
  ASSERT_TRUE(pumpUntil([&] { return owner.step() == TandrelApp::StepSettings; }));

  EXPECT_FALSE(form.cseDiscs->isVisible());  // the set is found during the run
  EXPECT_FALSE(form.ckbUseOneFile->isEnabled());
  form.rbtnAssignDiscs->click();
  form.cseDiscs->setValue(2);
  EXPECT_TRUE(form.cseDiscs->isVisible());
  EXPECT_EQ(owner.setDiscs(), 2);
  ASSERT_TRUE(form.ckbUseOneFile->isEnabled());
  form.ckbUseOneFile->click();  // nothing chosen yet: no question
  EXPECT_FALSE(owner.labelChoices().oneFile());

  QImage picture(100, 100, QImage::Format_RGB32);
  picture.fill(Qt::darkGreen);
  const fs::path jpeg = testenv::root() / "cover.jpg";
  ASSERT_TRUE(picture.save(QString::fromStdString(jpeg.string()), "JPG"));
  owner.labelChoices().chooseForRows({0, 1}, {jpeg, {}});
  // Back to one label for all: the question, answered No, changes nothing.
  answerNextModal<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::No)->click(); });
  form.ckbUseOneFile->click();
  EXPECT_FALSE(form.ckbUseOneFile->isChecked());
  EXPECT_EQ(owner.labelChoices().rows()[1].file, jpeg);

  ASSERT_TRUE(form.btnNext->isEnabled());
  answerNextModal<boxsetforms::TfrmMergeLabel>(
      [](boxsetforms::TfrmMergeLabel* stamp) { stamp->btnNext->click(); });
  form.btnNext->click();
  ASSERT_TRUE(pumpUntil([&] { return owner.step() == TandrelApp::StepOutput; }));
  EXPECT_TRUE(form.btnProcess->isVisible());

  const QImage parallelChosen = form.imgMode1->pixmap().toImage();
  form.rbtnModeSerial->click();
  EXPECT_EQ(owner.order(), boxset::OutputOrder::Serial);
  EXPECT_NE(form.imgMode1->pixmap().toImage(), parallelChosen);  // greyed now
  EXPECT_EQ(form.imgMode1->pixmap().size(), QSize(210, 150));
}
