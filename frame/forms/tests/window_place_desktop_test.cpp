// Windows as a window manager frames them (an X server in memory with
// openbox, skipped where these are not installed): the frame, title bar
// included, inside the screen from the window's first show, also for one
// its program placed at the top or made larger than the screen, and a
// window shown again where it was.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>

#include "frame/forms/window_place.h"
#include "tests/screens/desktop_frame_check.h"
#include "tests/support/private_desktop.h"

namespace {

constexpr std::chrono::seconds kFrameWait{10};

class FramedWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string missing = testenv::PrivateDesktop::missing();
    if (!missing.empty()) GTEST_SKIP() << missing;
    desktop_.emplace(1366, 768);
    ASSERT_TRUE(desktop_->running()) << desktop_->whyNot();
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    application_ = std::make_unique<QApplication>(argc_, argv_);
    frame::keepWindowsOnScreen();
  }

  // The window's frame once framed, and inside the screen.
  static QRect framedInside(const QWidget& window) {
    const auto seen = screens::waitUntilFramedInside(&window, kFrameWait);
    if (!seen) return {};
    EXPECT_TRUE(seen->workArea.contains(seen->frame))
        << seen->frame.x() << "," << seen->frame.y() << " " << seen->frame.width() << "x"
        << seen->frame.height();
    return seen->frame;
  }

 private:
  std::optional<testenv::PrivateDesktop> desktop_;
  int argc_ = 1;
  char name_[24] = "frame-window-desktop";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> application_;
};

TEST_F(FramedWindows, TheWholeFrameShowsInsideFromTheFirstShowAndStaysOnTheNext) {
  QWidget atTop;
  atTop.resize(500, 300);
  atTop.move(866, -40);  // its program asked for its title bar above the screen
  atTop.show();
  const QRect first = framedInside(atTop);
  ASSERT_TRUE(first.isValid()) << "never framed";
  EXPECT_EQ(first.top(), 0);
  EXPECT_EQ(first.right(), 1365);

  QWidget large;
  large.resize(1600, 900);
  large.show();
  const QRect fitted = framedInside(large);
  ASSERT_TRUE(fitted.isValid()) << "never framed";
  EXPECT_GE(fitted.width(), 1366 - 2);
  EXPECT_GE(fitted.height(), 768 - 2);

  // Shown again, where it was: not moved by its frame.
  atTop.hide();
  atTop.show();
  EXPECT_EQ(framedInside(atTop), first);
}

}  // namespace
