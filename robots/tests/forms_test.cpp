// The windows of Harnel and Kelmset (offscreen): the trace window's bands,
// the tray icon and its double click, the about box with its picture, and
// the service window's fixed frame and picture.
#include <QApplication>
#include <QPixmap>
#include <QStatusBar>
#include <QTest>

#include "frame/forms/list_columns.h"
#include "robots/harnel/frm_about.h"
#include "robots/harnel/frm_main.h"
#include "robots/kelmset/frm_main.h"
#include "robots/tests/in_process.h"

namespace harneltest {
namespace {

// The windows need a QApplication: made before any test asks for the
// process's Qt application.
class WidgetsApplication : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "robots-forms-test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QApplication(argc, argv);
  }
};
[[maybe_unused]] ::testing::Environment* const kWidgets =
    ::testing::AddGlobalTestEnvironment(new WidgetsApplication);

bool showsPicture(const QLabel* label) {
  return !label->pixmap().isNull() && label->text().isEmpty();
}

class HarnelForms : public InProcessHarnel {
 protected:
  void SetUp() override {
    InProcessHarnel::SetUp();
    startAppAndWait();
  }
};

TEST_F(HarnelForms, TheTraceWindowIsLaidOutInItsBands) {
  TfrmMain form(*app_);
  ASSERT_EQ(form.size(), QSize(800, 600));
  // One fifth of the window each for the command queue and the robots, 8
  // pixels less for the answers, the callers and the trace below them.
  EXPECT_EQ(form.ListBox1->geometry(), QRect(8, 8, 784, 104));
  EXPECT_EQ(form.lvRobots->geometry(), QRect(8, 120, 776, 104));
  EXPECT_EQ(form.lvNotifyMessage->geometry(), QRect(8, 232, 776, 96));
  const QRect callers = form.lvCallers->geometry();
  EXPECT_EQ(callers.topLeft(), QPoint(8, 336));
  EXPECT_EQ(callers.width(), 160);
  EXPECT_EQ(callers.bottom() + 1 + 8, 600 - form.statusBar()->sizeHint().height());
  const QRect memo = form.Memo1->geometry();
  EXPECT_EQ(memo, QRect(176, 336, 608, callers.height()));
  EXPECT_GE(memo.height(), 12 * form.Memo1->fontMetrics().lineSpacing());
  EXPECT_EQ(form.lvRobots->columnWidth(1), 64);
  // "Model" is 128 pixels, or as wide as its longest model: nothing is cut.
  EXPECT_GE(form.lvRobots->columnWidth(3), 128);
  for (int c = 0; c < 4; ++c)
    EXPECT_GE(form.lvRobots->columnWidth(c), frame::neededColumnWidth(form.lvRobots, c)) << c;
  // The answer list's five columns fit its width.
  int answerColumns = 0;
  for (int c = 0; c < 5; ++c) answerColumns += form.lvNotifyMessage->columnWidth(c);
  EXPECT_LE(answerColumns, 776 - 2 * form.lvNotifyMessage->frameWidth());
  EXPECT_GE(answerColumns, 776 - 2 * form.lvNotifyMessage->frameWidth() - 30);
  // The robot of the world is listed with its picture.
  ASSERT_EQ(form.lvRobots->topLevelItemCount(), 1);
  EXPECT_GT(frame::neededColumnWidth(form.lvRobots, 3), 128);  // the simulated model's name
  EXPECT_FALSE(form.lvRobots->topLevelItem(0)->icon(0).isNull());
}

TEST_F(HarnelForms, TheTrayShowsItsPictureAndADoubleClickOpensTheAboutBox) {
  QApplication::setDoubleClickInterval(400);
  TfrmMain form(*app_);
  ASSERT_NE(form.trayIcon(), nullptr);
  EXPECT_FALSE(form.trayIcon()->icon().isNull());
  EXPECT_FALSE(form.windowIcon().isNull());
  ASSERT_NE(form.trayMenu(), nullptr);
  const auto actions = form.trayMenu()->actions();
  ASSERT_EQ(actions.size(), 2);
  EXPECT_EQ(actions[0]->text(), "About");
  EXPECT_EQ(actions[1]->text(), "Exit");
  for (const QAction* action : actions)
    EXPECT_FALSE(action->icon().isNull()) << action->text().toStdString();

  // A double click the desktop reports as one opens the about box.
  emit form.trayIcon()->activated(QSystemTrayIcon::DoubleClick);
  EXPECT_TRUE(pumpUntil([&] { return form.about()->isVisible(); }));
  form.about()->close();

  // Two single clicks 450 ms apart count as a double click too.
  const auto t0 = robots::HarnelApp::Clock::now();
  app_->trayClicked(t0);
  app_->trayClicked(t0 + 450ms);
  EXPECT_TRUE(pumpUntil([&] { return form.about()->isVisible(); }));
}

// Where no tray shows the icon, the user's own start of the program (no
// arguments, handed over as an empty text) brings the window up.
TEST_F(HarnelForms, WithoutATrayASecondStartWithoutArgumentsShowsTheWindow) {
  ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());  // offscreen
  TfrmMain form(*app_);
  ASSERT_FALSE(form.isVisible());
  ASSERT_EQ(plat::mailbox::send(suite::kRobotManagerCaption, 0, std::string(1, '\0')),
            plat::mailbox::SendResult::Delivered);
  EXPECT_TRUE(pumpUntil([&] { return form.isVisible(); }));
}

TEST_F(HarnelForms, TheAboutBoxShowsItsPictureAndItsHiddenWayToTheTraceWindow) {
  TfrmMain form(*app_);
  TfrmAbout* about = form.about();
  EXPECT_EQ(about->size(), QSize(316, 207));
  // A fixed dialog: its close box only.
  EXPECT_EQ(about->windowType(), Qt::Dialog);
  EXPECT_EQ(about->minimumSize(), about->maximumSize());
  EXPECT_FALSE(about->windowFlags() & Qt::WindowMinMaxButtonsHint);
  EXPECT_TRUE(showsPicture(about->Image1));
  EXPECT_EQ(about->Image1->pos(), QPoint(0, 0));
  EXPECT_EQ(about->Image1->pixmap().width(), 316);
  EXPECT_EQ(about->lblAppName->text(), "ZR Robot Manager");
  EXPECT_EQ(about->lblVersion->text(), "Version 2.9.9.7");
  // Only the picture's pixel (2, 2) opens the trace window.
  about->show();
  QTest::mouseClick(about->Image1, Qt::LeftButton, {}, QPoint(3, 2));
  EXPECT_FALSE(form.isVisible());
  QTest::mouseClick(about->Image1, Qt::LeftButton, {}, QPoint(2, 2));
  EXPECT_TRUE(form.isVisible());
}

TEST(KelmsetForm, AFixedWindowWithItsPictureAndNoWindowButtons) {
  TFormMain form("Calibrate\\Arm");
  EXPECT_EQ(form.size(), QSize(298, 122));
  EXPECT_EQ(form.minimumSize(), form.maximumSize());
  const Qt::WindowFlags flags = form.windowFlags();
  EXPECT_EQ(form.windowType(), Qt::Dialog);
  EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_FALSE(form.StatusBar1->isSizeGripEnabled());
  EXPECT_TRUE(showsPicture(form.Image1));
  EXPECT_EQ(form.Image1->pixmap().size(), QSize(297, 49));
  EXPECT_EQ(form.Label2->pos(), QPoint(16, 56));
  EXPECT_EQ(form.Label1->pos(), QPoint(16, 80));
  EXPECT_TRUE(form.Label1->text().isEmpty());
  EXPECT_TRUE(form.Label2->text().isEmpty());
  EXPECT_EQ(form.windowTitle(), "ZService : Calibrate");
}

}  // namespace
}  // namespace harneltest
