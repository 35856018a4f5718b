// What every program of the suite with an event loop does at its top, so
// that it survives its own errors and the system's requests to end:
// - an exception that reaches its event loop is caught there, reported as
//   unhandled_error.h says (a windowed program also shows it) and the
//   program goes on with its next event, as a form program does after its
//   exception box; one that escapes its main ends it (guardedMain);
// - SIGTERM and SIGINT (a logout, a service manager, `kill`, Ctrl-C) close
//   it as its own "Exit" does, once a program asks for that; the rest of
//   its end after such a close (its event loop ended, its state written)
//   takes kEndGrace at most, whatever its threads are doing, and a stop
//   signal that arrives once the event loop has ended ends it at once.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/signals/stop_signals.h"
#include "suite/unhandled_error.h"

namespace suite {

// How long the end of a program closed by a stop signal may take after its
// event loop has ended (threads joined, objects gone).
inline constexpr std::chrono::seconds kEndGrace{5};
// The exit status of a program whose end was cut short at kEndGrace.
inline constexpr int kEndCutShortExit = 75;  // EX_TEMPFAIL of sysexits.h: its work goes on

// A program's application object (QCoreApplication, QGuiApplication or
// QApplication as `Base`).
template <class Base>
class GuardedApplication : public Base {
 public:
  GuardedApplication(int& argc, char** argv, std::string_view program, std::string_view logFile)
      : Base(argc, argv), program_(program), logFile_(logFile) {}

  // Shows an error a handler let escape (a windowed program's error box).
  std::function<void(const QString& text)> showError;

  // From now on SIGTERM and SIGINT run `close` (after the day-log line
  // "Stop requested by SIGTERM"); the program ends when `close` has ended
  // its event loop. `close` runs in the event loop, never in the handler.
  // Once the event loop has ended, the signals take their default action
  // again (nothing would read them any more), and after a close they asked
  // for, the rest of the end is bounded by kEndGrace (kEndCutShortExit).
  void closeOnStopSignal(std::function<void(const QString& signalName)> close) {
    stops_ = std::make_unique<plat::StopSignals>();
    QObject::connect(stops_.get(), &plat::StopSignals::stopRequested, this,
                     [this, close = std::move(close)](int signalNumber) {
                       const QString name = plat::StopSignals::name(signalNumber);
                       logStop(name);
                       stopAsked_ = true;
                       close(name);
                     });
    QObject::connect(this, &QCoreApplication::aboutToQuit, this, [this] {
      stops_.reset();
      if (stopAsked_) boundTheEnd();
    });
  }

  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return Base::notify(receiver, event);
    } catch (...) {
      const std::string line = reportUnhandledError(program_, logFile_, currentExceptionText());
      if (showError) showError(QString::fromStdString(line));
    }
    return false;
  }

 private:
  void logStop(const QString& name);
  void boundTheEnd();

  std::string program_;
  std::string logFile_;
  std::unique_ptr<plat::StopSignals> stops_;
  bool stopAsked_ = false;
};

// The day-log line of a stop request.
void logStopRequest(std::string_view logFile, const QString& signalName);
// Bounds the rest of the process's end after a stop request (the watch
// lasts until the process exits, the application object's own end
// included); the day-log line says so when it ends the program.
void boundEndAfterStop(std::string_view program, std::string_view logFile);

template <class Base>
void GuardedApplication<Base>::logStop(const QString& name) {
  logStopRequest(logFile_, name);
}

template <class Base>
void GuardedApplication<Base>::boundTheEnd() {
  boundEndAfterStop(program_, logFile_);
}

}  // namespace suite
