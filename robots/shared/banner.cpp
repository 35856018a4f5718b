// The robots' banner picture (see banner.h).
#include "robots/shared/banner.h"

#include <QLinearGradient>
#include <QPainter>

#include "frame/icons/suite_icons.h"

namespace robots {

QPixmap robotBanner(QSize size) {
  QPixmap picture(size);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, size.width(), size.height());
  sky.setColorAt(0.0, QColor(0x1f, 0x33, 0x48));
  sky.setColorAt(1.0, QColor(0x3d, 0x6f, 0x8f));
  // A new pixmap's pixels are undefined until this fill covers them.
  painter.fillRect(picture.rect(), sky);

  // The robot on the left, then a row of discs on their way to the printer.
  const int margin = std::max(4, size.height() / 10);
  // At 297 x 49 the margin is 4, the robot's side 41 and a disc's 20; the row starts at x = 53 and
  // steps by 24.
  const int robotSide = size.height() - 2 * margin;
  icons::robot(icons::RobotGroup::Other, true)
      .paint(&painter, QRect(margin, margin, robotSide, robotSide));
  const int discSide = robotSide / 2;
  const int discTop = (size.height() - discSide) / 2;
  int left = margin + robotSide + margin * 2;
  for (const QIcon& item : {icons::disc(), icons::disc(), icons::printer()}) {
    // Stops at the first picture that would cross the right margin, so a narrow banner loses the
    // printer first.
    if (left + discSide > size.width() - margin) break;
    item.paint(&painter, QRect(left, discTop, discSide, discSide));
    left += discSide + margin;
  }
  const int traySide = discSide;
  // Here left is past the row, so the tray picture at the right edge is drawn only where it covers
  // none of it.
  if (left + traySide <= size.width() - margin) {
    icons::robotsManagerTray().paint(
        &painter, QRect(size.width() - margin - traySide, discTop, traySide, traySide));
  }
  return picture;
}

}  // namespace robots
