// Waiting for the printer-type probe (see probe_wait.h).
#include "labels/print/dialogs/forms/probe_wait.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>

#include "platform/core/timescale.h"

namespace labelforms {

// Blocks the calling thread while armed holds, up to the scaled limit, then returns what type
// gives. No events are processed meanwhile, so armed must change without this thread's event loop.
// If armed is false at first, neither cursor nor time is spent.
int waitForPrinterType(const std::function<bool()>& armed, const std::function<int()>& type,
                       int limitMs) {
  if (armed()) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QElapsedTimer waited;
    waited.start();
    while (armed() && waited.elapsed() < plat::scaledMs(limitMs))
      QThread::msleep(static_cast<unsigned long>(plat::scaledMs(100)));
    QGuiApplication::restoreOverrideCursor();
  }
  return type();
}

}  // namespace labelforms
