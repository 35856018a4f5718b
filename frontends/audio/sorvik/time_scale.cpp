// The time scale; see time_scale.h.
#include "frontends/audio/sorvik/time_scale.h"

#include <QPainter>
#include <algorithm>

namespace sorvik {
namespace {

constexpr int kScaleMinutes = 85;
constexpr int kCdMinutes = 80;

}  // namespace

TimeScale::TimeScale(QWidget* parent) : QWidget(parent) {
  setMinimumHeight(44);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TimeScale::show(const QString& total, const QString& burnLength, double burnSeconds) {
  total_ = total;
  burnLength_ = burnLength;
  burnSeconds_ = burnSeconds;
  setToolTip(tr("Play time %1; on the disc, with the pauses between the tracks, %2 of 80:00")
                 .arg(total, burnLength));
  update();
}

void TimeScale::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPalette& pal = palette();
  painter.fillRect(rect(), pal.window());
  const QFontMetrics metrics(font());
  const QString label = total_ + QStringLiteral("  (disc ") + burnLength_ + u')';
  const int margin = std::max(2, (height() - metrics.height()) / 2);
  const int x0 = metrics.horizontalAdvance(QStringLiteral("00:00  (disc 00:00)")) + 2 * margin;
  const int x1 = width() - margin - metrics.horizontalAdvance(QStringLiteral("85")) / 2;
  if (x1 <= x0) return;
  const int y = height() * 4 / 5;
  const double perMinute = double(x1 - x0) / kScaleMinutes;

  painter.setPen(overCd() ? QColor(200, 30, 30) : pal.color(QPalette::WindowText));
  painter.drawText(QRect(margin, 0, x0 - margin, height()), Qt::AlignLeft | Qt::AlignVCenter,
                   label);

  // The bar, green up to 80 minutes and red past them.
  const double minutes = std::min(burnSeconds_ / 60.0, double(kScaleMinutes));
  const int barEnd = x0 + int(perMinute * minutes);
  const int cdEnd = x0 + int(perMinute * kCdMinutes);
  painter.fillRect(QRect(x0, y - 6, std::min(barEnd, cdEnd) - x0, 6), QColor(60, 170, 60));
  if (barEnd > cdEnd) painter.fillRect(QRect(cdEnd, y - 6, barEnd - cdEnd, 6), QColor(200, 30, 30));

  painter.setPen(pal.color(QPalette::WindowText));
  painter.drawLine(x0, y, x1, y);
  QFont small = font();
  small.setPointSizeF(small.pointSizeF() * 0.8);
  painter.setFont(small);
  const QFontMetrics smallMetrics(small);
  for (int i = 0; i <= kScaleMinutes; ++i) {
    const int x = x0 + int(perMinute * i);
    const int tick = i % 10 == 0 ? 9 : i % 5 == 0 ? 6 : 3;
    painter.drawLine(x, y, x, y - tick);
    if (i % 10 == 0) {
      const QString n = QString::number(i);
      painter.drawText(QPoint(x - smallMetrics.horizontalAdvance(n) / 2, y - 11), n);
    }
  }
}

}  // namespace sorvik
