// Window places and fixed dialogs (see window_place.h).
#include "frame/forms/window_place.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <optional>

#include "frame/forms/desktop_frame.h"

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

constexpr char kPlacedProperty[] = "frame.placedOnScreen";
// The frame the window manager said it will give a window, asked as the
// window shows.
constexpr char kExpectedFrame[] = "frame.expectedFrame";
constexpr char kFrameWatch[] = "frame.frameWatch";

// The frame as the toolkit knows it (a desktop whose toolkit draws the
// frames, or a window once its frame was seen), else none.
std::optional<QMargins> toolkitFrameOf(const QWidget* window) {
  if (!window->isVisible()) return std::nullopt;
  const QRect outer = window->frameGeometry();
  const QRect inner = window->geometry();
  if (outer == inner) return std::nullopt;
  return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                  outer.right() - inner.right(), outer.bottom() - inner.bottom());
}

// The frame the desktop draws around `window`: the one it shows in, else
// the one its window manager said it will give it, else the one the
// toolkit knows, else that of another window shown (the windows of a
// program are framed alike), else none.
QMargins frameMarginsOf(const QWidget* window) {
  if (auto shown = desktopFrameOf(window)) return *shown;
  if (const QVariant told = window->property(kExpectedFrame); told.isValid())
    return told.value<QMargins>();
  if (auto known = toolkitFrameOf(window)) return *known;
  for (const QWidget* other : QApplication::topLevelWidgets())
    if (other != window)
      if (auto known = toolkitFrameOf(other)) return *known;
  return {};
}

// Where the frame of `window` is, framed by `frame`: before its first show,
// where its program put it (a window's place is its frame's); after, around
// its window area, which the toolkit shows it at again.
QPoint frameTopLeft(const QWidget* window, const QMargins& frame, bool firstShow) {
  if (firstShow && !desktopFrameOf(window)) return window->pos();
  return window->geometry().topLeft() - QPoint(frame.left(), frame.top());
}

// Sets the window area itself, not its frame's place: the toolkit places a
// frame only once it knows it, and the frame is known here first.
void setWindowArea(QWidget* window, const QRect& area) {
  const bool resized = window->testAttribute(Qt::WA_Resized);
  window->setGeometry(area);
  window->setAttribute(Qt::WA_Resized, resized);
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

// Asks the window manager, before `window` shows, for the frame it will
// give it.
void expectDesktopFrame(QWidget* window) {
  const auto told = askDesktopFrame(window);
  window->setProperty(kExpectedFrame, told ? QVariant::fromValue(*told) : QVariant());
}

// A window manager may frame a window otherwise than it said (or not have
// said at all): the window is fitted once more as soon as it shows in its
// frame, so its frame ends inside whatever was expected.
void refitOnceFramed(QWidget* window) {
  if (!desktopTellsFrames()) return;
  delete window->findChild<QTimer*>(kFrameWatch, Qt::FindDirectChildrenOnly);
  auto* watch = new QTimer(window);
  watch->setObjectName(kFrameWatch);
  watch->setInterval(20);
  const QDeadlineTimer deadline(std::chrono::seconds(10));
  QObject::connect(watch, &QTimer::timeout, window, [window, watch, deadline] {
    if (desktopFrameOf(window))
      fitWindowOnScreen(window, false);
    else if (window->isVisible() && !deadline.hasExpired())
      return;
    watch->deleteLater();
  });
  watch->start();
}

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
        expectDesktopFrame(widget);
        fitWindowOnScreen(widget, first);
        // Its own show may size it again (a message box fits its text):
        // kept inside once that is done.
        QPointer<QWidget> shown(widget);
        QTimer::singleShot(0, widget, [shown] {
          if (shown && shown->isVisible()) fitWindowOnScreen(shown, false);
        });
        refitOnceFramed(widget);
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
  QPoint wanted = frameTopLeft(window, frame, firstShow);
  if (firstShow && !placed) {
    if (parent && parent->isVisible())
      wanted = parent->frameGeometry().center() - QPoint(outer.width() / 2, outer.height() / 2);
    else
      wanted = area.center() - QPoint(outer.width() / 2, outer.height() / 2);
  }
  const QRect to = fitIntoArea(wanted, outer, area);
  if (to.marginsRemoved(frame) != window->geometry() || (firstShow && !placed))
    setWindowArea(window, to.marginsRemoved(frame));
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
