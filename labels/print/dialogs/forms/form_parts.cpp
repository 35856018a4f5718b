// Pieces of the label dialogs' windows (see form_parts.h).
#include "labels/print/dialogs/forms/form_parts.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

#include "frame/language.h"

namespace labelforms {

// Small shared builders and helpers for the label dialogs: texts are looked up and turned into
// QString, bottom panels and their buttons get one common size and spacing, and the etched line is
// drawn from a window's own paint event. bottomPanel() hands back the layout through which the
// caller adds its buttons. PictureBox starts as a white square, takes new pictures through
// showPicture() and reports left clicks as a signal.
QString qs(const std::string& text) { return QString::fromStdString(text); }

QString text(std::string_view key, std::string_view fallback) {
  // Unescaping comes after the lookup, so the translated text and the fallback both go through it;
  // a fallback may therefore hold a backslash and an n as two characters.
  return qs(frame::UnescapeNewlines(frame::formText(key, fallback, 2048)));
}

QPushButton* panelButton(const QString& caption, QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setMinimumWidth(80);
  return button;
}

QWidget* bottomPanel(QWidget* parent, QHBoxLayout*& row) {
  auto* panel = new QWidget(parent);
  panel->setFixedHeight(48);
  row = new QHBoxLayout(panel);
  row->setContentsMargins(8, 8, 8, 8);
  row->setSpacing(8);
  return panel;
}

void paintEtchedLine(QWidget* window, const QWidget* bottomPanel) {
  if (!bottomPanel) return;
  QPainter painter(window);
  // The panel's geometry is relative to its parent, so the panel must be a direct child of the
  // window. With its top at 396, the dark line is drawn at 393 and the light one at 395.
  const int y = bottomPanel->geometry().top() - 3;
  // The palette's shadow and light: grey and white on a light desktop.
  painter.setPen(QPen(window->palette().color(QPalette::Mid), 2));
  painter.drawLine(4, y, window->width() - 4, y);
  painter.setPen(QPen(window->palette().color(QPalette::Light), 1));
  painter.drawLine(4, y + 2, window->width() - 4, y + 2);
}

PictureBox::PictureBox(int side, QWidget* parent) : QLabel(parent) {
  // The one-pixel frame takes a pixel on either side, so the picture area stays exactly `side`
  // wide and high.
  setFixedSize(side + 2, side + 2);
  setFrameShape(QFrame::Box);
  setLineWidth(1);
  setAlignment(Qt::AlignCenter);
  setCursor(Qt::PointingHandCursor);
  QImage white(side, side, QImage::Format_RGB32);
  white.fill(Qt::white);
  showPicture(white);
}

void PictureBox::showPicture(const QImage& picture) { setPixmap(QPixmap::fromImage(picture)); }

void PictureBox::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) emit clicked();
  QLabel::mouseReleaseEvent(event);
}

}  // namespace labelforms
