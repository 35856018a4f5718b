// The print-label program's window with its label dialogs (offscreen): after
// the reservation the label source dialog takes the window's place, its OK
// gives the window back at step 2 with the chosen label, its Setup opens the
// calibration dialog in its place, and its close box ends the program.
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include "labels/print/dialogs/tests/gui_application.h"
#include "labels/print/fennic/main_form.h"
#include "labels/print/owner/tests/owner_fixture.h"
#include "tests/support/window_keys.h"

DIALOG_TEST_APPLICATION(QApplication);

using namespace ownertest;

namespace {

class FennicForms : public OwnerTest {
 protected:
  void SetUp() override {
    OwnerTest::SetUp();
    addRobot("Printer only", {"Disc Printer"});
    start(4);
    dialogs = std::make_unique<LabelDialogs>(*app, testenv::root() / "Program");
    form =
        std::make_unique<TfrmMain>(*app, *dialogs, wizard::loadWizardCaptions(app->texts(), false));
    form->show();
    picture = testenv::root() / "label.bmp";
    QImage blue(120, 120, QImage::Format_RGB32);
    blue.fill(QColor(30, 60, 200));
    ASSERT_TRUE(blue.save(QString::fromStdString(picture.string()), "BMP"));
    reserve();
    ASSERT_TRUE(dialogtest::pumpUntil([&] { return form->frmPrintPopup->isVisible(); }));
  }
  void TearDown() override {
    form.reset();
    dialogs.reset();
  }

  std::unique_ptr<LabelDialogs> dialogs;
  std::unique_ptr<TfrmMain> form;
  fs::path picture;
};

}  // namespace

TEST_F(FennicForms, TheLabelSourceDialogTakesTheWindowsPlaceAndOkGivesItBackAtStep2) {
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(form->frmPrintPopup->windowTitle(), "Print Label");
  EXPECT_TRUE(form->frmPrintPopup->btnSetup->isVisible());  // a printer of type 4
  dialogs->source().chooseLabelFile(picture);
  form->frmPrintPopup->btnOK->click();
  EXPECT_FALSE(form->frmPrintPopup->isVisible());
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->pnlSteps->currentIndex(), 1);
  EXPECT_EQ(form->txtFileSource->text().toStdString(), picture.string());
  EXPECT_TRUE(form->btnNext->isEnabled());
}

TEST_F(FennicForms, SetupShowsTheCalibrationDialogInTheLabelDialogsPlace) {
  bool calibrationShown = false;
  QTimer::singleShot(50, [&] {
    calibrationShown = form->frmPrintSetting->isVisible() && !form->frmPrintPopup->isVisible();
    form->frmPrintSetting->close();
  });
  form->frmPrintPopup->btnSetup->click();
  EXPECT_TRUE(calibrationShown);
  EXPECT_TRUE(form->frmPrintPopup->isVisible());
  EXPECT_FALSE(form->frmPrintSetting->isVisible());
}

TEST_F(FennicForms, TheLabelDialogsCloseBoxReleasesTheRobotAndEndsTheProgram) {
  started.clear();
  form->frmPrintPopup->close();
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(startedWith("--action Release --target " + kRobot));
  EXPECT_FALSE(form->isVisible());
}

// Keys over the program's windows: Enter presses the default button of the
// label dialog's pages (OK on its confirm page) and of the wizard's steps
// (Next, then Process on the confirmation), and no accelerator opens two
// controls of one window.
TEST_F(FennicForms, EnterPressesEachPagesDefaultButtonAndAcceleratorsAreUnique) {
  auto* popup = form->frmPrintPopup.get();
  EXPECT_EQ(testenv::acceleratorClashes(popup), QStringList());
  dialogs->source().chooseLabelFile(picture);
  ASSERT_EQ(popup->pages->currentIndex(), 2);
  EXPECT_TRUE(popup->btnOK->isDefault());
  EXPECT_EQ(testenv::acceleratorClashes(popup), QStringList());
  // Whatever button holds the focus (Back, as the live window leaves it
  // after the file dialog), Enter is OK.
  popup->btnBack->setFocus();
  QTest::keyClick(popup->btnBack, Qt::Key_Return);
  ASSERT_TRUE(dialogtest::pumpUntil([&] { return form->isVisible(); }));
  for (int step : {2, 3}) {
    SCOPED_TRACE(step);
    ASSERT_EQ(form->pnlSteps->currentIndex(), step - 1);
    EXPECT_EQ(form->defaultButton(), form->btnNext);
    EXPECT_EQ(testenv::acceleratorClashes(form.get()), QStringList());
    QTest::keyClick(form->focusWidget() ? form->focusWidget() : form.get(), Qt::Key_Return);
  }
  ASSERT_EQ(form->pnlSteps->currentIndex(), 3);
  EXPECT_EQ(form->defaultButton(), form->btnProcess);
  EXPECT_TRUE(form->btnProcess->isDefault());
  EXPECT_EQ(testenv::acceleratorClashes(form.get()), QStringList());
}
