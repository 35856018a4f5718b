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
  update();
}

void CapacityBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const int x0 = kLeftWidth + 8;
  const int x1 = width() - kRightWidth - 16;
  if (x1 <= x0) return;
  const int y = height() - 12;
  painter.fillRect(QRect(x0, 0, x1 - x0 + 1, height()), Qt::white);
  // The bar behind the ruler's ticks and marks.
  const int fill = compilation::barFillWidth(kb_, barType_, x1 - x0);
  painter.fillRect(QRect(x0, y - 12, fill, 12), QColor(166, 202, 240));
  const compilation::Ruler ruler = compilation::layOutRuler(rulerType_, x0, x1, y);
  painter.setPen(Qt::black);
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
  mark(ruler.limitX, QColor(191, 0, 0));
}

}  // namespace pellara
