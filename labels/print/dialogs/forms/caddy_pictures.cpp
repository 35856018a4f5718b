// Drawing the caddy change pictures (see caddy_pictures.h).
#include "labels/print/dialogs/forms/caddy_pictures.h"

#include <QPainter>
#include <QPainterPath>

namespace labelforms {
namespace {

// Draws one picture for each step of a caddy change: steps 0 to 4 show the TG71A, 5 to 8 the
// TG71C. caddyStepPicture works out the unit and its phase, places the unit inside or beside the
// housing, and calls the small painters above it for the details. They share one QPainter and
// leave its pen and brush changed, so each sets its own before drawing. Later shapes cover earlier
// ones.
const QColor kHousing(92, 104, 120);
const QColor kUnit(196, 204, 214);
const QColor kAccent(214, 96, 40);

// An arrow from `from` to `to` in the accent colour.
void arrow(QPainter& p, QPointF from, QPointF to) {
  p.setPen(QPen(kAccent, 5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(from, to);
  const QPointF d = to - from;
  const double length = std::hypot(d.x(), d.y());
  // u points along the arrow and n across it; the two ends must differ, or the length is 0. From
  // (85, 58) to (85, 14), u is (0, -1) and n is (1, 0), so the tip is at (85, 8) and the back
  // corners at (94, 24) and (76, 24).
  const QPointF u = d / length, n(-u.y(), u.x());
  QPainterPath head;
  head.moveTo(to + u * 6);
  head.lineTo(to - u * 10 + n * 9);
  head.lineTo(to - u * 10 - n * 9);
  head.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(kAccent);
  p.drawPath(head);
}

void unitBox(QPainter& p, const QRectF& box, bool withWriter, const char* name) {
  p.setPen(QPen(QColor(60, 60, 60), 1.5));
  p.setBrush(kUnit);
  p.drawRoundedRect(box, 4, 4);
  p.setPen(QColor(40, 40, 40));
  QFont font = p.font();
  font.setPixelSize(11);
  font.setBold(true);
  p.setFont(font);
  p.drawText(box.adjusted(6, 4, -6, -4), Qt::AlignLeft | Qt::AlignTop, name);
  if (withWriter) {  // the writer sits on top of the unit
    p.setPen(QPen(QColor(60, 60, 60), 1.5));
    p.setBrush(QColor(230, 232, 236));
    // Starts 22 above the box and is 20 high, leaving a gap of 2. On the box at (24, 84) it begins
    // at (44, 62) and is 58 wide.
    p.drawRoundedRect(QRectF(box.left() + 20, box.top() - 22, box.width() - 40, 20), 3, 3);
    p.setPen(QColor(40, 40, 40));
    p.drawText(QRectF(box.left() + 20, box.top() - 22, box.width() - 40, 20), Qt::AlignCenter,
               "VK3");
  }
}

// out moves the caddy to the right of its slot: with the unit outside, the slot starts at x 158
// and is 70 wide, so an out of 20 ends it at 248, 6 beyond the box's edge. A fresh caddy is green,
// an old one grey.
void caddy(QPainter& p, const QRectF& slot, double out, bool fresh) {
  p.setPen(QPen(QColor(60, 60, 60), 1));
  p.setBrush(fresh ? QColor(120, 190, 120) : QColor(150, 150, 150));
  p.drawRect(QRectF(slot.left() + out, slot.top(), slot.width(), slot.height()));
  p.setBrush(Qt::white);
  p.drawEllipse(QPointF(slot.left() + out + slot.width() / 2, slot.center().y()), 7, 7);
}

void cable(QPainter& p, QPointF plug, bool unplugged) {
  p.setPen(QPen(QColor(40, 40, 40), 3));
  p.setBrush(Qt::NoBrush);
  QPainterPath wire;
  const QPointF end = unplugged ? plug + QPointF(34, 18) : plug;
  wire.moveTo(end);
  // The far end is a fixed point of the picture, so the cable leaves at the same place wherever
  // the plug is.
  wire.cubicTo(end + QPointF(30, 0), QPointF(250, 150), QPointF(262, 150));
  p.drawPath(wire);
  p.setBrush(QColor(40, 40, 40));
  p.drawRect(QRectF(end.x() - 4, end.y() - 4, 10, 8));
  if (unplugged) {
    p.setPen(QPen(kAccent, 3));
    // The cross marks the socket, while the loose plug is drawn 34 to the right and 18 below it.
    p.drawLine(plug + QPointF(6, -8), plug + QPointF(22, 8));
    p.drawLine(plug + QPointF(22, -8), plug + QPointF(6, 8));
  }
}

void power(QPainter& p, QPointF at) {
  p.setPen(QPen(kAccent, 3, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  // Qt counts arcs in sixteenths of a degree, counterclockwise from three o'clock: from 120 over
  // 300 degrees leaves a gap from 60 to 120 at the top, where the stroke goes.
  p.drawArc(QRectF(at.x() - 12, at.y() - 12, 24, 24), 120 * 16, 300 * 16);
  p.drawLine(at + QPointF(0, -15), at + QPointF(0, -3));
}

}  // namespace

QImage caddyStepPicture(int step) {
  QImage picture(kCaddyPictureWidth, kCaddyPictureHeight, QImage::Format_ARGB32);
  // A new QImage has undefined pixels, so it is cleared before drawing.
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  const bool tg71a = step < 5;
  const char* name = tg71a ? "TG71A" : "TG71C";
  // The robot's printer housing with its opening.
  p.setPen(Qt::NoPen);
  p.setBrush(kHousing);
  p.drawRoundedRect(QRectF(10, 40, 126, 118), 6, 6);
  p.setBrush(QColor(52, 60, 72));
  p.drawRect(QRectF(20, 70, 106, 78));
  // Step 6 gives 2 and is drawn like step 2, only with the other name. The TG71C starts at 1, so
  // it has no writer to remove.
  const int local = tg71a ? step : step - 4;      // 0 remove writer (A only), 1 .. 4 as A
  const bool unitOut = local >= 1 && local <= 3;  // out of the printer for the caddy
  const QRectF inside(24, 84, 98, 56);
  const QRectF outside(144, 70, 98, 56);
  const QRectF box = unitOut ? outside : inside;
  // The writer is on before its removal and again at the end.
  const bool writerOn = tg71a && (step == 0 || step == 4);
  unitBox(p, box, writerOn && !unitOut, name);
  // Measured from the box, so the slot moves with the unit: inside the housing it is at (38, 120),
  // 70 wide.
  const QRectF slot(box.left() + 14, box.bottom() - 20, box.width() - 28, 12);
  switch (local) {
    case 0:
      arrow(p, QPointF(85, 58), QPointF(85, 14));
      break;
    case 1:
      caddy(p, slot, 0, false);
      arrow(p, QPointF(88, 112), QPointF(138, 100));
      break;
    case 2:
      caddy(p, slot, 20, false);
      arrow(p, QPointF(box.right() + 10, slot.center().y() - 16),
            QPointF(box.right() + 22, slot.center().y() - 16));
      break;
    case 3:
      caddy(p, slot, 0, true);
      cable(p, QPointF(box.right() - 16, box.top() + 20), true);
      break;
    // Phase 4: the unit is back in the housing with the new caddy, plugged in and switched on. The
    // power sign is drawn after the unit, so it stays visible over the writer.
    default:
      caddy(p, slot, 0, true);
      power(p, QPointF(box.center().x(), box.top() - 20));
      cable(p, QPointF(box.right() - 16, box.top() + 20), false);
      break;
  }
  return picture;
}

}  // namespace labelforms
