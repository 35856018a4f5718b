// Window places and fixed dialogs (see window_place.h).
#include "frame/forms/window_place.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace frame {
namespace {

QScreen* screenAt(QPoint point) {
  if (QScreen* screen = QGuiApplication::screenAt(point)) return screen;
  return QGuiApplication::primaryScreen();
}

const QWidget* parentWindowOf(const QWidget* window) {
  const QWidget* parent = window ? window->parentWidget() : nullptr;
  return parent ? parent->window() : nullptr;
}

// The window's outer size: its frame as the desktop drew it once shown,
// else its own size (the frame is not known before the first show).
QSize outerSize(const QWidget* window) {
  const QSize frame = window->frameGeometry().size();
  return frame.isValid() && frame.width() >= window->width() ? frame : window->size();
}

}  // namespace

QRect fitIntoArea(QPoint wanted, QSize size, const QRect& area) {
  const int x = std::max(area.left(), std::min(wanted.x(), area.right() + 1 - size.width()));
  const int y = std::max(area.top(), std::min(wanted.y(), area.bottom() + 1 - size.height()));
  return QRect(QPoint(x, y), size);
}

QRect workAreaOf(const QWidget* reference) {
  // A hidden window keeps the place it will show at.
  QScreen* screen = reference ? screenAt(reference->window()->frameGeometry().center())
                              : QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

void placeWindow(QWidget* window, Place place) {
  if (!window) return;
  const QWidget* parent = parentWindowOf(window);
  const QRect area = workAreaOf(parent);
  const QSize size = outerSize(window);
  QPoint wanted;
  switch (place) {
    case Place::OverParent:
      if (parent && parent->isVisible()) {
        wanted = parent->frameGeometry().center() - QPoint(size.width() / 2, size.height() / 2);
        break;
      }
      [[fallthrough]];
    case Place::ScreenCentre:
      wanted = area.center() - QPoint(size.width() / 2, size.height() / 2);
      break;
    case Place::ScreenTopRight:
      wanted = QPoint(area.right() + 1 - size.width(), area.top());
      break;
  }
  window->move(fitIntoArea(wanted, size, area).topLeft());
}

void placeWindowAt(QWidget* window, QPoint topLeft) {
  if (!window) return;
  const QWidget* parent = parentWindowOf(window);
  QRect area = workAreaOf(parent);
  if (!parent) {
    if (QScreen* screen = screenAt(topLeft)) area = screen->availableGeometry();
  }
  window->move(fitIntoArea(topLeft, outerSize(window), area).topLeft());
}

void placeAsAsked(QWidget* window) {
  if (!window) return;
  if (window->testAttribute(Qt::WA_Moved))
    placeWindowAt(window, window->pos());
  else
    placeWindow(window);
}

void makeFixedDialog(QWidget* window, QSize size, bool closeBox) {
  if (!window) return;
  Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (closeBox) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  const bool shown = window->isVisible();
  window->setWindowFlags(flags);
  window->setFixedSize(size);
  if (shown) window->show();
}

}  // namespace frame
