// Window places and fixed dialogs (see window_place.h).
#include "frame/forms/window_place.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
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

namespace {

// The frame the desktop draws around `window`: its own once it is known,
// else that of another window shown (the first window of a program
// is framed as the others are), else none.
QMargins frameMarginsOf(const QWidget* window) {
  const auto margins = [](const QWidget* w) {
    const QRect outer = w->frameGeometry();
    const QRect inner = w->geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                    outer.right() - inner.right(), outer.bottom() - inner.bottom());
  };
  if (window->isVisible() && window->frameGeometry() != window->geometry()) return margins(window);
  for (const QWidget* other : QApplication::topLevelWidgets())
    if (other != window && other->isVisible() && other->frameGeometry() != other->geometry())
      return margins(other);
  return {};
}

bool isPlacedWindow(const QWidget* widget) {
  if (!widget->isWindow()) return false;
  switch (widget->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool:
      break;
    default:
      return false;  // menus, tips, the desktop, a splash
  }
  return !(widget->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
}

constexpr char kPlacedProperty[] = "frame.placedOnScreen";

class ScreenGuard : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // A window's show event comes before the desktop maps it, so the place
    // and size set here are those it first shows with.
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
      auto* widget = static_cast<QWidget*>(watched);
      if (isPlacedWindow(widget)) {
        const bool first = !widget->property(kPlacedProperty).toBool();
        widget->setProperty(kPlacedProperty, true);
        fitWindowOnScreen(widget, first);
        // Its own show may size it again (a message box fits its text):
        // kept inside once that is done.
        QPointer<QWidget> shown(widget);
        QTimer::singleShot(0, widget, [shown] {
          if (shown && shown->isVisible()) fitWindowOnScreen(shown, false);
        });
      }
    }
    return false;
  }
};

}  // namespace

void keepWindowsOnScreen() {
  QCoreApplication* application = QCoreApplication::instance();
  constexpr char kGuarded[] = "frame.windowsKeptOnScreen";
  if (!application || application->property(kGuarded).toBool()) return;
  application->setProperty(kGuarded, true);
  application->installEventFilter(new ScreenGuard(application));
}

void fitWindowOnScreen(QWidget* window, bool firstShow) {
  if (!window) return;
  const QWidget* parent = parentWindowOf(window);
  const bool placed = window->testAttribute(Qt::WA_Moved);
  QRect area = workAreaOf(parent);
  if (!parent && placed) {
    if (QScreen* screen = screenAt(window->frameGeometry().center()))
      area = screen->availableGeometry();
  }
  const QMargins frame = frameMarginsOf(window);
  const QSize room = area.size().shrunkBy(frame);
  if (window->width() > room.width() || window->height() > room.height()) {
    const QSize fitted = window->size().boundedTo(room);
    window->setMinimumSize(window->minimumSize().boundedTo(fitted));
    window->resize(fitted);
  }
  const QSize outer = window->size().grownBy(frame);
  QPoint wanted = window->frameGeometry().topLeft();
  if (firstShow && !placed) {
    if (parent && parent->isVisible())
      wanted = parent->frameGeometry().center() - QPoint(outer.width() / 2, outer.height() / 2);
    else
      wanted = area.center() - QPoint(outer.width() / 2, outer.height() / 2);
  }
  const QPoint to = fitIntoArea(wanted, outer, area).topLeft();
  if (to != window->frameGeometry().topLeft() || (firstShow && !placed)) window->move(to);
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
