// Where windows appear: inside the work area of their parent's screen, on a
// desktop of two screens (the offscreen platform's own); the frame of a fixed
// dialog; a log view that follows its newest line.
#include "frame/forms/window_place.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <memory>

#include "frame/forms/log_view.h"

namespace {

// Two screens side by side: "left" (the primary) 1024 x 768 and "right"
// 800 x 600 to its right.
class TwoScreens : public ::testing::Environment {
 public:
  void SetUp() override {
    const QString config = folder_.filePath("screens.json");
    QFile file(config);
    if (file.open(QIODevice::WriteOnly))
      file.write(R"({"screens": [
        {"name": "left", "x": 0, "y": 0, "width": 1024, "height": 768},
        {"name": "right", "x": 1024, "y": 0, "width": 800, "height": 600}]})");
    file.close();
    platform_ = ("offscreen:configfile=" + config).toLocal8Bit();
    argv_[1] = platformSwitch_;
    argv_[2] = platform_.data();
    application_ = std::make_unique<QApplication>(argc_, argv_);
  }
  void TearDown() override { application_.reset(); }

 private:
  QTemporaryDir folder_;
  QByteArray platform_;
  int argc_ = 3;
  char name_[20] = "frame-window-tests";
  char platformSwitch_[10] = "-platform";
  char* argv_[4] = {name_, nullptr, nullptr, nullptr};
  std::unique_ptr<QApplication> application_;
};
[[maybe_unused]] ::testing::Environment* const twoScreens =
    ::testing::AddGlobalTestEnvironment(new TwoScreens);

QRect rightScreen() {
  const auto screens = QGuiApplication::screens();
  return screens.size() > 1 ? screens[1]->availableGeometry() : QRect();
}

}  // namespace

TEST(WindowPlace, AWindowIsMovedWhollyIntoTheArea) {
  const QRect area(0, 0, 1024, 768);
  struct Case {
    QPoint wanted;
    QSize size;
    QPoint placed;
  };
  const Case cases[] = {
      {{100, 100}, {400, 300}, {100, 100}},   // inside: stays
      {{-158, -80}, {600, 400}, {0, 0}},      // off the top left
      {{900, 700}, {400, 300}, {624, 468}},   // off the bottom right
      {{50, 50}, {1200, 900}, {0, 0}},        // bigger than the area: its title bar stays in
      {{2000, 300}, {400, 300}, {624, 300}},  // on no screen at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.wanted.x() << "," << c.wanted.y());
    EXPECT_EQ(frame::fitIntoArea(c.wanted, c.size, area), QRect(c.placed, c.size));
  }
}

TEST(WindowPlace, ADialogShowsOnItsParentsScreenWhollyInside) {
  ASSERT_EQ(QGuiApplication::screens().size(), 2) << "the offscreen platform gave one screen";
  const QRect right = rightScreen();
  QMainWindow parent;
  parent.resize(500, 400);
  parent.move(right.right() - 450, right.top() + 20);  // partly beyond the right edge
  parent.show();

  QDialog dialog(&parent);
  dialog.resize(600, 500);
  frame::placeWindow(&dialog);
  EXPECT_TRUE(right.contains(QRect(dialog.pos(), dialog.size()))) << dialog.pos().x();

  // A parent that is hidden (a program in the tray) keeps its screen.
  parent.hide();
  QDialog later(&parent);
  later.resize(300, 200);
  frame::placeWindow(&later);
  EXPECT_LE((QRect(later.pos(), later.size()).center() - right.center()).manhattanLength(), 2);

  // A main window, which has none, takes the primary screen.
  QMainWindow main;
  main.resize(500, 350);
  frame::placeWindow(&main, frame::Place::ScreenTopRight);
  const QRect primary = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_EQ(main.pos(), QPoint(primary.right() + 1 - 500, primary.top()));

  // A place asked for keeps to the parent's screen too.
  QDialog moved(&parent);
  moved.resize(300, 200);
  frame::placeWindowAt(&moved, QPoint(-158, -80));
  EXPECT_EQ(moved.pos(), right.topLeft());
}

TEST(WindowPlace, AFixedDialogHasOnlyItsCloseBox) {
  QWidget parent;
  QWidget dialog(&parent);
  frame::makeFixedDialog(&dialog, QSize(316, 207));
  const Qt::WindowFlags flags = dialog.windowFlags();
  EXPECT_EQ(dialog.windowType(), Qt::Dialog);
  EXPECT_EQ(dialog.parentWidget(), &parent);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  EXPECT_EQ(dialog.minimumSize(), QSize(316, 207));
  EXPECT_EQ(dialog.maximumSize(), QSize(316, 207));

  QWidget bare;
  frame::makeFixedDialog(&bare, QSize(298, 122), false);
  EXPECT_FALSE(bare.windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint));
}

// The log keeps its newest line in sight, also after it was hidden and shown;
// a user who scrolled back keeps his place.
TEST(LogView, TheNewestLineStaysInSightAcrossAHideAndShow) {
  QPlainTextEdit log;
  log.setReadOnly(true);
  log.resize(300, 100);
  frame::keepNewestLineVisible(&log);
  QScrollBar* bar = log.verticalScrollBar();
  const auto add = [&](int from, int to) {
    for (int i = from; i < to; ++i) log.appendPlainText(QStringLiteral("line %1").arg(i));
    QCoreApplication::processEvents();
  };
  log.show();
  add(0, 30);
  EXPECT_EQ(bar->value(), bar->maximum());
  log.hide();
  add(30, 60);
  log.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(bar->value(), bar->maximum());
  add(60, 90);
  EXPECT_GT(bar->maximum(), 0);
  EXPECT_EQ(bar->value(), bar->maximum());

  bar->setValue(3);  // the user reads an older line
  add(90, 100);
  EXPECT_EQ(bar->value(), 3);
  bar->setValue(bar->maximum());
  add(100, 110);
  EXPECT_EQ(bar->value(), bar->maximum());
}

// Every window of a program that keeps its windows on screen: one its
// program placed partly off the screen comes in whole, one larger than the
// screen is made to fit, one nobody placed shows centred (over its parent,
// on the parent's screen).
TEST(WindowPlace, KeptOnScreenEveryWindowShowsWhollyInsideItsScreen) {
  ASSERT_EQ(QGuiApplication::screens().size(), 2) << "the offscreen platform gave one screen";
  frame::keepWindowsOnScreen();
  const QRect primary = QGuiApplication::primaryScreen()->availableGeometry();
  const auto inside = [](const QRect& area, const QWidget& w) {
    return area.contains(w.frameGeometry());
  };

  QWidget offTop;
  offTop.resize(600, 400);
  offTop.move(667, -70);
  offTop.show();
  EXPECT_TRUE(inside(primary, offTop)) << offTop.x() << "," << offTop.y();
  // Moved only as far as needed: its frame at the right edge and the top.
  EXPECT_EQ(offTop.frameGeometry().right(), primary.right());
  EXPECT_EQ(offTop.frameGeometry().top(), primary.top());

  QMainWindow large;
  large.setMinimumSize(1200, 500);
  large.resize(1600, 1000);
  large.move(-316, -200);
  large.show();
  EXPECT_TRUE(inside(primary, large)) << large.width() << "x" << large.height();
  EXPECT_EQ(large.frameGeometry().size(), primary.size());

  QWidget unplaced;
  unplaced.resize(400, 300);
  unplaced.show();
  EXPECT_LE((unplaced.frameGeometry().center() - primary.center()).manhattanLength(), 2);

  const QRect right = rightScreen();
  QMainWindow parent;
  parent.resize(400, 300);
  parent.move(right.topLeft() + QPoint(100, 100));
  parent.show();
  QDialog dialog(&parent);
  dialog.resize(700, 500);
  dialog.show();
  EXPECT_TRUE(inside(right, dialog)) << dialog.x() << "," << dialog.y();

  // Shown again after the user moved it: it stays where it is.
  offTop.hide();
  offTop.move(10, 20);
  offTop.show();
  EXPECT_EQ(offTop.pos(), QPoint(10, 20));
}
