// Tandrel's window over its owner: the settings page's controls reach the
// owner (a given set shows its count, one label or one per disc, asked
// before choices are lost), leaving it shows the stamp dialog whose Next
// leads to the output page, the output pictures follow the order, and a
// printer has a bar on the run page while the writers leave room.
#include "frontends/boxset/tandrel/tandrel_window.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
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

// Tandrel and its window on fake peers, a robot of two writers and a printer.
class TandrelWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    owner.starter = peers.starter();
    ASSERT_TRUE(owner.start());
    form = std::make_unique<tandrel::TfrmMain>(owner, wizard::loadWizardCaptions(owner.texts(), true));
  }
  void TearDown() override { form.reset(); }

  // The application and the robot come before the owner.
  const bool prepared_ = [] {
    widgetApp();
    publishRobot("Writer-Printer");
    return true;
  }();
  TandrelApp owner{*suite::findApp("Tandrel"), [](const std::string&) { return 1; }};
  FakePeers peers{owner};
  std::unique_ptr<tandrel::TfrmMain> form;
};

}  // namespace

TEST_F(TandrelWindow, TheSettingsLeadThroughTheStampDialogToTheOutputPage) {
  form->show();
  ASSERT_TRUE(pumpUntil([&] { return owner.buttons().next.enabled; }));
  owner.nextClicked();
  ASSERT_TRUE(pumpUntil([&] { return owner.step() == TandrelApp::StepSettings; }));

  EXPECT_FALSE(form->cseDiscs->isVisible());  // the set is found during the run
  EXPECT_FALSE(form->ckbUseOneFile->isEnabled());
  form->rbtnAssignDiscs->click();
  form->cseDiscs->setValue(2);
  EXPECT_TRUE(form->cseDiscs->isVisible());
  EXPECT_EQ(owner.setDiscs(), 2);
  ASSERT_TRUE(form->ckbUseOneFile->isEnabled());
  form->ckbUseOneFile->click();  // nothing chosen yet: no question
  EXPECT_FALSE(owner.labelChoices().oneFile());

  QImage picture(100, 100, QImage::Format_RGB32);
  picture.fill(Qt::darkGreen);
  const fs::path jpeg = testenv::root() / "cover.jpg";
  ASSERT_TRUE(picture.save(QString::fromStdString(jpeg.string()), "JPG"));
  // Labeling on and no label chosen: Next waits, and the page says why.
  ASSERT_TRUE(form->ckbMarkLabeling->isChecked());
  EXPECT_FALSE(form->btnNext->isEnabled());
  EXPECT_TRUE(form->lblLabelHint->isVisible());
  EXPECT_TRUE(form->lblLabelHint->text().contains("Cover Setting"));
  owner.labelChoices().chooseForRows({0, 1}, {jpeg, {}});
  EXPECT_FALSE(form->lblLabelHint->isVisible());
  // Back to one label for all: the question, answered No, changes nothing.
  answerNextModal<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::No)->click(); });
  form->ckbUseOneFile->click();
  EXPECT_FALSE(form->ckbUseOneFile->isChecked());
  EXPECT_EQ(owner.labelChoices().rows()[1].file, jpeg);

  ASSERT_TRUE(form->btnNext->isEnabled());
  answerNextModal<boxsetforms::TfrmMergeLabel>(
      [](boxsetforms::TfrmMergeLabel* stamp) { stamp->btnNext->click(); });
  form->btnNext->click();
  ASSERT_TRUE(pumpUntil([&] { return owner.step() == TandrelApp::StepOutput; }));
  EXPECT_TRUE(form->btnProcess->isVisible());

  const QImage parallelChosen = form->imgMode1->pixmap().toImage();
  form->rbtnModeSerial->click();
  EXPECT_EQ(owner.order(), boxset::OutputOrder::Serial);
  EXPECT_NE(form->imgMode1->pixmap().toImage(), parallelChosen);  // greyed now
  EXPECT_EQ(form->imgMode1->pixmap().size(), QSize(210, 150));
}

// The run page shows the progress of two devices, the writers' first: with
// one writer the printer's print shows in the second bar, as high as the
// writer's; with two writers the printer has none.
TEST_F(TandrelWindow, APrinterHasABarOfItsOwnWhileTheWritersLeaveRoom) {
  boxset::BoxSetSettings settings;
  settings.labeling = true;
  owner.engine().start(settings, {"Sim Printer"});

  struct Case {
    QStringList writers;
    bool printerBar;
  };
  for (const Case& c : {Case{{"E:"}, true}, Case{{"E:", "F:"}, false}}) {
    emit owner.runStarted(c.writers);
    const auto& bars = form->runPage->bars;
    ASSERT_EQ(bars.size(), 2u) << c.writers.size();
    EXPECT_EQ(bars[0]->maximumHeight(), bars[1]->maximumHeight());
    EXPECT_EQ(bars[1]->format().contains("Sim Printer"), c.printerBar);
    emit owner.engine().printProgress(0, 40);
    EXPECT_EQ(bars[1]->value(), c.printerBar ? 40 : 0);
  }
}
