// The capacity ruler and size bar; see capacity_bar.h.
#include "frontends/data/pellara/capacity_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "frontends/data/capacity.h"

namespace pellara {
namespace {

constexpr int kLeftWidth = 52;   // the disc type's name and its margin
constexpr int kRightWidth = 96;  // the total and its margin

}  // namespace

CapacityBar::CapacityBar(QWidget* parent) : QWidget(parent) {
  setMinimumHeight(48);
  lblDiscType = new QLabel(this);
  lblTotalSize = new QLabel(this);
  lblTotalSize->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(8, 0, 8, 0);
  lblDiscType->setFixedWidth(kLeftWidth - 8);
  lblTotalSize->setFixedWidth(kRightWidth - 16);
  layout->addWidget(lblDiscType);
  layout->addStretch(1);
  layout->addWidget(lblTotalSize);
}

void CapacityBar::show(int rulerDiscType, int barDiscType, const QString& discTypeName,
                       std::uint64_t kb) {
  rulerType_ = rulerDiscType;
  barType_ = barDiscType;
  kb_ = kb;
  lblDiscType->setText(discTypeName);
  lblTotalSize->setText(compilation::totalSizeText(kb));
  // The total in red, with the capacity it passes at hand.
  QPalette colours = lblTotalSize->palette();
  colours.setColor(QPalette::WindowText,
                   overfull() ? QColor(220, 40, 40) : palette().color(QPalette::WindowText));
  lblTotalSize->setPalette(colours);
  const std::optional<std::uint64_t> capacity = compilation::capacityKb(barDiscType);
  lblTotalSize->setToolTip(
      capacity
          ? QStringLiteral("%1 holds %2").arg(discTypeName, compilation::totalSizeText(*capacity))
          : QString());
  update();
}

bool CapacityBar::overfull() const { return compilation::overfull(kb_, barType_); }

void CapacityBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const int x0 = kLeftWidth + 8;
  const int x1 = width() - kRightWidth - 16;
  if (x1 <= x0) return;
  const int y = height() - 12;
  // The ruler takes the theme's colours (white and black in a light one);
  // the bar is light blue, and red once the disc holds more than its type.
  const QPalette& colours = palette();
  const bool dark = colours.color(QPalette::Base).lightness() < 128;
  painter.fillRect(QRect(x0, 0, x1 - x0 + 1, height()), colours.color(QPalette::Base));
  // The bar behind the ruler's ticks and marks.
  const int fill = compilation::barFillWidth(kb_, barType_, x1 - x0);
  const QColor bar = overfull() ? (dark ? QColor(176, 40, 40) : QColor(240, 96, 96))
                                : (dark ? QColor(38, 79, 120) : QColor(166, 202, 240));
  painter.fillRect(QRect(x0, y - 12, fill, 12), bar);
  const compilation::Ruler ruler = compilation::layOutRuler(rulerType_, x0, x1, y);
  painter.setPen(colours.color(QPalette::Text));
  painter.drawLine(x0, y, x1, y);
  QFont small = font();
  small.setPointSizeF(small.pointSizeF() * 0.8);
  painter.setFont(small);
  for (const compilation::RulerTick& tick : ruler.ticks) {
    painter.drawLine(tick.x, y, tick.x, y - tick.length);
    if (!tick.label.isEmpty()) painter.drawText(QPoint(tick.x + 3, y - 16), tick.label);
  }
  auto mark = [&](int x, const QColor& color) {
    painter.setPen(color);
    painter.drawLine(x, y, x, y - 27);
    painter.drawLine(x + 1, y, x + 1, y - 27);
  };
  if (ruler.secondMarkX) mark(*ruler.secondMarkX, QColor(239, 239, 0));
  mark(ruler.limitX, dark ? QColor(255, 80, 80) : QColor(191, 0, 0));
}

}  // namespace pellara
