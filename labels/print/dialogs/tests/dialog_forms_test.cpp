// The label dialogs' windows over their models (offscreen): what each page
// shows, what the user's edits reach, and the closing rules.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "labels/print/dialogs/forms/form_parts.h"
#include "labels/print/dialogs/forms/preview_form.h"
#include "labels/print/dialogs/forms/print_area_forms.h"
#include "labels/print/dialogs/forms/print_popup_form.h"
#include "labels/print/dialogs/forms/print_setting_form.h"
#include "labels/print/dialogs/model/print_area_presets.h"
#include "labels/print/dialogs/tests/fake_host.h"
#include "labels/print/dialogs/tests/gui_application.h"
#include "labels/print/dialogs/tests/test_designs.h"
#include "platform/core/files.h"
#include "platform/registry/registry.h"
#include "suite/registry_keys.h"
#include "tests/support/test_env.h"

// Each test builds a model over the fixture's fake host, puts the real window over that model, and
// acts on one side to check the other: a model call must change the widgets, and a click or typed
// text must reach the model. The model is created before its form and outlives it. Values that
// last beyond a window, such as calibration settings and presets, are checked by reading them back
// from where they are stored. Work that needs the event loop is awaited with pumpUntil, while
// clicks take effect before the next line runs.
DIALOG_TEST_APPLICATION(QApplication);

using namespace labeldialogs;
using namespace labelforms;
namespace fs = std::filesystem;

namespace {

// Types `text` into `widget` as key presses, one character each (any character).
void typeText(QWidget* widget, const QString& text) {
  for (const QChar c : text) {
    // Key code 0 leaves the character as the event's only content, so letters without a key of
    // their own can be typed too. sendEvent delivers before it returns, so the event may live on
    // the stack.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &press);
  }
}

// The host is set up before a test builds its model, and a test that needs another printer type
// changes it first. The template and its defaults file share the stem "cover" and the folder,
// which is how the model pairs them.
class DialogFormsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.temp = testenv::root();
    host.renderer = testenv::program("Ulvic");
    host.type = 1;
    picture = testenv::root() / "label.bmp";
    QImage blue(120, 120, QImage::Format_RGB32);
    blue.fill(QColor(30, 60, 200));
    ASSERT_TRUE(blue.save(QString::fromStdString(picture.string()), "BMP"));
    templateFile =
        dialogtest::writeFile(testenv::root() / "cover.jve", dialogtest::templateDesign(1));
    // Two fields: an editable one with the default "Title", and one whose "|^" mark makes its edit
    // box appear disabled.
    dialogtest::writeFile(testenv::root() / "cover.txt", "\"Title\", \"|^fixed\"\n");
    // Puts the host's first printer below its robot in the registry tree; the empty value name
    // addresses the key's default value.
    auto robot = plat::RegistryKey::create(plat::RegRoot::CurrentUser,
                                           std::string(suite::kRobotTreeKey) + "\\" + host.robot);
    robot->createSubkey("Printer1")->setString({}, host.printers[0]);
  }

  dialogtest::FakeHost host;
  fs::path picture, templateFile;
};

}  // namespace

TEST_F(DialogFormsTest, TheLabelSourceWindowFollowsItsPages) {
  LabelSource model(host, LabelSource::Mode::Plain, testenv::root() / "Template");
  QWidget mainWindow;
  TfrmPrintPopup form(model, host, &mainWindow);
  form.show();
  EXPECT_EQ(form.windowTitle(), "Print Setting");
  EXPECT_EQ(form.pages->currentIndex(), 0);
  EXPECT_TRUE(form.rbtnFromFile->isChecked());
  EXPECT_FALSE(form.rbtnNewDesign->isEnabled());  // no designer installed
  EXPECT_TRUE(form.rbtnFromTemplate->isEnabled());
  EXPECT_TRUE(form.btnNext->isVisible());
  EXPECT_FALSE(form.btnOK->isVisible());
  EXPECT_FALSE(form.btnAbout->isVisible());

  // A finished label has no fields to fill in, so the dialog goes from page 0 straight to page 2.
  // Page 1 is for templates.
  model.chooseLabelFile(picture);
  EXPECT_EQ(form.pages->currentIndex(), 2);
  EXPECT_TRUE(form.btnOK->isVisible());
  EXPECT_TRUE(form.cbxQualityLS->isVisible());  // printer type 1
  EXPECT_TRUE(form.tintButtons[5]->isVisible());
  EXPECT_FALSE(form.lblPrintSetup->isVisible());
  // The preview is kept from before the click, so the comparison shows that the tint reaches the
  // picture and not just the model's index.
  const QImage before = form.imgPage3Preview->pixmap().toImage();
  form.tintButtons[1]->click();
  EXPECT_EQ(model.tintIndex(), 1);
  EXPECT_NE(form.imgPage3Preview->pixmap().toImage(), before);
  // The first entry, index 0, reaches the model as quality 1.
  form.cbxQualityLS->setCurrentIndex(0);
  EXPECT_EQ(model.printQuality(), 1);

  form.btnBack->click();
  EXPECT_EQ(form.pages->currentIndex(), 0);
  form.rbtnFromTemplate->setChecked(true);
  ASSERT_TRUE(model.chooseTemplate(templateFile));
  EXPECT_EQ(form.pages->currentIndex(), 1);
  ASSERT_EQ(form.fieldEdits.size(), 2u);
  EXPECT_FALSE(form.fieldEdits[1]->isEnabled());
  // The edit starts with the default from cover.txt, which would otherwise stay in front of the
  // typed text.
  form.fieldEdits[0]->clear();
  // The quotes and the comma must arrive in the model as typed, without any escaping. The literal
  // is split so that "e" is not read as part of the \x9f escape.
  typeText(form.fieldEdits[0], QString::fromUtf8("\"Gr\xc3\xbc\xc3\x9f"
                                                 "e\", Welt"));
  form.btnNext->click();
  EXPECT_EQ(form.pages->currentIndex(), 2);
  form.btnOK->click();
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(model.fieldTexts()[0], u"\"Gr\u00fc\u00dfe\", Welt");
}

// A template without its defaults file beside it leaves the dialog on its
// first page with a message that says why; the template dialog opens where
// the user's designs are (the documents, then the last folder used).
TEST_F(DialogFormsTest, ATemplateWithoutItsDefaultsFileIsRefusedWithTheReason) {
  LabelSource model(host, LabelSource::Mode::Plain, testenv::root() / "Template");
  QWidget mainWindow;
  TfrmPrintPopup form(model, host, &mainWindow);
  form.show();
  EXPECT_EQ(model.templateDialogFolder(), plat::documentsFolder());  // no templates of ours
  const fs::path designs = testenv::root() / "designs";
  const fs::path bare = dialogtest::writeFile(designs / "bare.jve", dialogtest::templateDesign(1));
  form.rbtnFromTemplate->setChecked(true);
  EXPECT_FALSE(model.chooseTemplate(bare));
  EXPECT_EQ(form.pages->currentIndex(), 0);
  QMessageBox* box = nullptr;
  // The message box is a child of the form and does not block: chooseTemplate has already returned
  // while the box is still open. Only a visible one counts, as a closed box may still be among the
  // children.
  for (QMessageBox* open : form.findChildren<QMessageBox*>())
    if (open->isVisible()) box = open;
  ASSERT_TRUE(box);
  EXPECT_TRUE(box->text().contains("bare.jve") && box->text().contains("bare.txt"))
      << box->text().toStdString();
  box->accept();
  // The folder is remembered although the template in it was refused, so the user can pick another
  // file from the same place.
  EXPECT_EQ(model.templateDialogFolder(), designs);
}

// Enter presses the page's default button: Next on the first pages, OK on
// the confirm page (never Back, whatever button had the focus).
TEST_F(DialogFormsTest, EnterPressesEachPagesDefaultButton) {
  LabelSource model(host, LabelSource::Mode::Plain, testenv::root() / "Template");
  QWidget mainWindow;
  TfrmPrintPopup form(model, host, &mainWindow);
  form.show();
  form.rbtnFromTemplate->setChecked(true);
  ASSERT_TRUE(model.chooseTemplate(templateFile));
  ASSERT_EQ(form.pages->currentIndex(), 1);
  // In a QDialog a focused push button can take Enter in place of the default one. Back is given
  // the focus here so that the page change has to take it away again.
  form.btnBack->setFocus();
  form.btnNext->click();  // Back keeps the focus as the page changes
  ASSERT_EQ(form.pages->currentIndex(), 2);
  EXPECT_TRUE(form.btnOK->isDefault());
  EXPECT_FALSE(form.btnBack->hasFocus());
  // With no focused widget the key goes to the form itself, where QDialog presses the default
  // button.
  QWidget* focused = form.focusWidget() ? form.focusWidget() : &form;
  QTest::keyClick(focused, Qt::Key_Return);
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_FALSE(form.isVisible());
}

TEST_F(DialogFormsTest, TheWizardsLabelSourceTakesTheWindowsPlaceAndItsCloseBoxReleases) {
  host.type = 4;
  LabelSource model(host, LabelSource::Mode::Wizard, testenv::root() / "Template");
  std::vector<LabelSource::Closed> closes;
  // Connected before the window exists, so the list holds every close the model reports; the test
  // expects exactly one.
  QObject::connect(&model, &LabelSource::closed,
                   [&](LabelSource::Closed how) { closes.push_back(how); });
  QWidget mainWindow;
  mainWindow.setWindowTitle("Print Label");
  mainWindow.move(120, 80);
  TfrmPrintPopup form(model, host, &mainWindow);
  int setups = 0;
  QObject::connect(&form, &TfrmPrintPopup::setupRequested, [&] { ++setups; });
  form.show();
  EXPECT_EQ(form.windowTitle(), "Print Label");
  EXPECT_TRUE(form.btnSetup->isVisible());
  EXPECT_TRUE(form.btnAbout->isVisible());
  // The button only emits a signal; opening the setup is left to whoever listens.
  form.btnSetup->click();
  EXPECT_EQ(setups, 1);
  model.chooseLabelFile(picture);
  EXPECT_TRUE(form.lblPrintSetup->isVisible());  // printer type 4: the hint
  EXPECT_FALSE(form.cbxQualityLS->isVisible());
  form.close();
  EXPECT_EQ(closes, std::vector<LabelSource::Closed>{LabelSource::Closed::CloseBox});
  // The close box sends the robot a single command, Release, and nothing was sent to it before
  // that.
  EXPECT_EQ(host.verbs(), std::vector<std::string>{"Release"});
}

// Every label window is a fixed dialog with its close box only, and shows
// wholly inside its parent's screen, wherever the parent or the program
// asked it to be.
TEST_F(DialogFormsTest, TheLabelWindowsAreFixedDialogsInsideTheirParentsScreen) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const auto inside = [&](const QWidget& w) { return screen.contains(QRect(w.pos(), w.size())); };
  // Equal minimum and maximum sizes are what keeps the user from resizing the window.
  const auto fixedDialog = [](const QWidget& w) {
    return w.windowType() == Qt::Dialog && w.minimumSize() == w.maximumSize() &&
           !(w.windowFlags() & Qt::WindowMinMaxButtonsHint);
  };
  QWidget mainWindow;
  mainWindow.resize(500, 350);
  // Only about 200 by 150 pixels of the 500 by 350 window stay on the screen, so a dialog placed
  // by its parent's position alone would run over the edge.
  mainWindow.move(screen.right() - 200, screen.bottom() - 150);  // mostly off the screen
  mainWindow.show();

  LabelSource plain(host, LabelSource::Mode::Plain, testenv::root() / "Template");
  TfrmPrintPopup popup(plain, host, &mainWindow);
  popup.show();
  EXPECT_EQ(popup.parentWidget(), &mainWindow);
  EXPECT_TRUE(fixedDialog(popup));
  EXPECT_TRUE(inside(popup)) << popup.pos().x() << "," << popup.pos().y();

  PrintSettings settings(host, testenv::root());
  TfrmPrintSetting calibration(settings, nullptr, true, &popup);
  // On a screen that starts at 0,0 both coordinates lie outside, to the left and above, so showing
  // the window must bring it to the top left corner.
  calibration.move(-158, -80);  // where the program asked for it
  calibration.show();
  EXPECT_TRUE(fixedDialog(calibration));
  EXPECT_EQ(calibration.pos(), screen.topLeft());
  calibration.hide();

  // The wizard's dialog takes the host window's place, inside the screen.
  LabelSource wizard(host, LabelSource::Mode::Wizard, testenv::root() / "Template");
  TfrmPrintPopup page(wizard, host, &mainWindow);
  page.show();
  EXPECT_EQ(page.parentWidget(), &mainWindow);
  EXPECT_TRUE(inside(page)) << page.pos().x() << "," << page.pos().y();
}

TEST_F(DialogFormsTest, ThePreviewShowsTheRenderedDesignAndCannotCloseWhileBuilding) {
  LabelSource model(host, LabelSource::Mode::Plain, testenv::root() / "Template");
  model.prepare();
  model.showFirstPage();
  const fs::path design =
      dialogtest::writeFile(testenv::root() / "count.jvd", dialogtest::counterMergeDesign(2, 0));
  model.chooseLabelFile(design);
  TfrmPreview preview(model, host);
  bool shown = false;
  // Connected before show, which starts the work, so the signal cannot be missed.
  QObject::connect(&preview, &TfrmPreview::pictureShown, [&] { shown = true; });
  preview.show();
  // The picture is built while the event loop runs. No events have been handled since show, so it
  // cannot be ready yet, and close has to be refused.
  EXPECT_FALSE(preview.ready());
  preview.close();
  EXPECT_TRUE(preview.isVisible());  // refused while the picture is built
  ASSERT_TRUE(dialogtest::pumpUntil([&] { return shown; }));
  EXPECT_TRUE(preview.problem().empty()) << preview.problem();
  EXPECT_EQ(preview.imgPreview->pixmap().size(), QSize(kPreviewSide, kPreviewSide));
  preview.close();
  EXPECT_FALSE(preview.isVisible());
}

TEST_F(DialogFormsTest, TheCalibrationWindowShowsAndWritesTheValues) {
  auto printer =
      plat::RegistryKey::open(plat::RegRoot::CurrentUser, printCalibrationKey(host.robot));
  // Stored before the model and the form are built, so that the slider can start from it.
  // Calibration values are kept as text, here and in the checks after OK.
  printer->setString("Left", "-15");
  PrintSettings model(host, testenv::root());
  TfrmPrintSetting form(model, nullptr, true);
  form.show();
  EXPECT_EQ(form.tbHorizon->value(), -15);
  // Nothing was stored for the maximum size, so this is the default.
  EXPECT_EQ(form.cseMaxSize->value(), 118);
  // The spin box and the slider show the same value, so a change in one has to move the other.
  form.cseMaxSize->setValue(100);
  EXPECT_EQ(form.tbMaxSize->value(), 100);
  form.tbVertical->setValue(25);
  EXPECT_EQ(model.values().top, 25);
  form.btnOK->click();
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(printer->getString("Max Size"), "100");
  EXPECT_EQ(printer->getString("Top"), "25");

  // The caddy change page: its picture and text, and no way out once started.
  form.show();
  // The same form is shown again after OK. Choosing this tab starts the caddy change and locks the
  // tab bar, so the user leaves through the page's buttons.
  form.pgctlPrinterSetting->setCurrentIndex(1);
  EXPECT_TRUE(form.btnNext->isVisible());
  EXPECT_FALSE(form.btnPrint->isVisible());
  EXPECT_FALSE(form.pgctlPrinterSetting->tabBar()->isEnabled());
  EXPECT_TRUE(form.lblStepText->text().startsWith("1. Please remove the VK3 from TG71A."));
  EXPECT_FALSE(form.imgCaddyStep->pixmap().isNull());
  form.btnNext->click();
  EXPECT_FALSE(form.btnCancel->isEnabled());
  form.close();
  EXPECT_TRUE(form.isVisible());  // refused
}

// The disc-position square takes the window's palette (a dark field in a
// dark one, the page's lines still showing), and a larger font keeps the
// slider's captions beside it, never over it.
TEST_F(DialogFormsTest, TheCalibrationSquareFollowsThePaletteAndTheCaptionsTheirFont) {
  PrintSettings model(host, testenv::root());
  TfrmPrintSetting form(model, nullptr, true);
  QPalette dark = form.palette();
  dark.setColor(QPalette::Base, QColor(30, 30, 32));
  dark.setColor(QPalette::Text, QColor(230, 230, 230));
  form.setPalette(dark);
  QFont large = form.font();
  // A 10 point font becomes 16 points, enough to push captions over the slider if their places
  // were fixed.
  large.setPointSizeF(large.pointSizeF() * 1.6);
  form.setFont(large);
  form.show();
  ASSERT_TRUE(dialogtest::pumpUntil([&] { return form.isVisible(); }));
  const QImage square = form.imgIndicator->grab().toImage();
  // This point has to lie on the bare field, away from the lines, to give the exact Base colour.
  EXPECT_EQ(square.pixelColor(10, 30), QColor(30, 30, 32));
  // Counts the pixels lighter than 128 on a scale of 0 to 255. The field's lightness is 31 and the
  // text colour's is 230, so the field adds nothing and the count comes from what is drawn on it.
  int light = 0;
  for (int y = 0; y < square.height(); ++y)
    for (int x = 0; x < square.width(); ++x) light += square.pixelColor(x, y).lightness() > 128;
  EXPECT_GT(light, 50) << "the page's lines and the shifts show on the dark field";

  const QRect slider = form.tbHorizon->geometry();
  for (QLabel* caption : form.tbHorizon->parentWidget()->findChildren<QLabel*>()) {
    // Leaves out labels that are not millimetre captions and those that start above the square's
    // lower edge; what remains are the captions next to the horizontal slider.
    if (!caption->text().endsWith(" mm") || caption->y() < form.imgIndicator->geometry().bottom())
      continue;
    EXPECT_FALSE(caption->geometry().intersects(slider)) << caption->text().toStdString();
    // A caption narrower than its size hint would have its text cut off.
    EXPECT_GE(caption->width(), caption->sizeHint().width()) << caption->text().toStdString();
  }
}

TEST_F(DialogFormsTest, PresetsAreSavedAndAppliedThroughTheirWindows) {
  CalibrationValues values;
  values.maxSize = 112;
  values.blankCenter = 40;
  TfrmSavePrintArea save(values, {});
  save.show();
  EXPECT_EQ(save.txtOuterDiameter->text(), "112  MM");
  EXPECT_FALSE(save.btnOK->isEnabled());
  // The title holds a backslash, which separates key names in the registry, and a slash; the next
  // window must list it unchanged.
  QTest::keyClicks(save.edTitle, "Mini CD \\ 8/cm");
  EXPECT_TRUE(save.btnOK->isEnabled());
  save.btnOK->click();
  EXPECT_EQ(save.result(), QDialog::Accepted);

  // A new window has to find the preset in the store, since it shares nothing with the one that
  // saved it. The count of 1 also relies on the store being empty when the test starts.
  TfrmSelectPrintArea select({});
  select.show();
  ASSERT_EQ(select.lvSettings->topLevelItemCount(), 1);
  EXPECT_EQ(select.lvSettings->topLevelItem(0)->text(0), "Mini CD \\ 8/cm");
  EXPECT_FALSE(select.btnOK->isEnabled());
  select.lvSettings->topLevelItem(0)->setSelected(true);
  EXPECT_TRUE(select.btnOK->isEnabled());
  select.btnOK->click();
  // The choice is empty until OK is pressed with a row selected, so it is asserted before its
  // values are read.
  ASSERT_TRUE(select.chosen);
  EXPECT_EQ(select.chosen->maxSize, 112);
  EXPECT_EQ(select.chosen->blankCenter, 40);

  // This window is never shown; selecting and deleting work without that. The row must go from the
  // list and the preset from the store.
  TfrmSelectPrintArea remove({});
  remove.lvSettings->topLevelItem(0)->setSelected(true);
  remove.btnDelete->click();
  EXPECT_EQ(remove.lvSettings->topLevelItemCount(), 0);
  EXPECT_TRUE(listPrintAreaPresets().empty());
}
