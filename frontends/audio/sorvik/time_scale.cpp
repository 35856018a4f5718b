// The time scale; see time_scale.h.
#include "frontends/audio/sorvik/time_scale.h"

#include <QPainter>
#include <algorithm>

#include "suite/audio_job.h"

namespace sorvik {
namespace {

// The bar is clamped to this end of the scale, so a burn of 90 minutes fills the five minutes past
// 80 and stops there. overCd() in the header carries its own 80, which has to agree with
// kCdMinutes.
constexpr int kScaleMinutes = 85;
constexpr int kCdMinutes = 80;
// Sectors become minutes at 75 a second: 359,846 sectors give about 79.97, just under kCdMinutes,
// so the amber part is a sliver.
constexpr double kBlankMinutes = audiojob::kBlankCdSectors / 75.0 / 60.0;

}  // namespace

TimeScale::TimeScale(QWidget* parent) : QWidget(parent) {
  setMinimumHeight(44);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Hides the inherited show() without arguments for callers that hold a TimeScale. It stores the
// values and queues a repaint; paintEvent does the rest.
void TimeScale::show(const QString& total, const QString& burnLength, double burnSeconds) {
  total_ = total;
  burnLength_ = burnLength;
  burnSeconds_ = burnSeconds;
  setToolTip(tr("Play time %1; on the disc, with the pauses between the tracks, %2 of the %3 an "
                "80-minute CD-R holds (80:00 at most)")
                 .arg(total, burnLength,
                      QString::fromStdString(audiojob::capacityText(audiojob::kBlankCdSectors))));
  update();
}

void TimeScale::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPalette& pal = palette();
  painter.fillRect(rect(), pal.window());
  const QFontMetrics metrics(font());
  const QString label = total_ + QStringLiteral("  (disc ") + burnLength_ + u')';
  const int margin = std::max(2, (height() - metrics.height()) / 2);
  // Measured on a sample text, not on the label itself, so the scale keeps its place while the
  // times change.
  const int x0 = metrics.horizontalAdvance(QStringLiteral("00:00  (disc 00:00)")) + 2 * margin;
  const int x1 = width() - margin - metrics.horizontalAdvance(QStringLiteral("85")) / 2;
  if (x1 <= x0) return;
  const int y = height() * 4 / 5;
  const double perMinute = double(x1 - x0) / kScaleMinutes;

  painter.setPen(overCd() ? QColor(200, 30, 30) : pal.color(QPalette::WindowText));
  painter.drawText(QRect(margin, 0, x0 - margin, height()), Qt::AlignLeft | Qt::AlignVCenter,
                   label);

  // The bar: green up to what an 80-minute blank holds, amber up to 80
  // minutes, red past them.
  const double minutes = std::min(burnSeconds_ / 60.0, double(kScaleMinutes));
  // At 6 pixels a minute, 82 minutes end at x0 + 492, with the blank's end at 479 and the CD's at
  // 480: 479 pixels green, 1 amber, 12 red.
  const int barEnd = x0 + int(perMinute * minutes);
  const int cdEnd = x0 + int(perMinute * kCdMinutes);
  const int blankEnd = x0 + int(perMinute * kBlankMinutes);
  painter.fillRect(QRect(x0, y - 6, std::min(barEnd, blankEnd) - x0, 6), QColor(60, 170, 60));
  if (barEnd > blankEnd)
    painter.fillRect(QRect(blankEnd, y - 6, std::min(barEnd, cdEnd) - blankEnd, 6),
                     QColor(230, 150, 20));
  if (barEnd > cdEnd) painter.fillRect(QRect(cdEnd, y - 6, barEnd - cdEnd, 6), QColor(200, 30, 30));

  painter.setPen(pal.color(QPalette::WindowText));
  painter.drawLine(x0, y, x1, y);
  QFont small = font();
  small.setPointSizeF(small.pointSizeF() * 0.8);
  painter.setFont(small);
  const QFontMetrics smallMetrics(small);
  for (int i = 0; i <= kScaleMinutes; ++i) {
    // Computed from x0 for each minute, so the rounding does not add up along the scale.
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
