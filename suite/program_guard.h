// What every program of the suite with an event loop does at its top, so
// that it survives its own errors and the system's requests to end:
// - an exception that reaches its event loop is caught there, reported as
//   unhandled_error.h says (a windowed program also shows it) and the
//   program goes on with its next event, as a form program does after its
//   exception box; one that escapes its main ends it (guardedMain);
// - SIGTERM and SIGINT (a logout, a service manager, `kill`, Ctrl-C) close
//   it as its own "Exit" does, once a program asks for that.
#pragma once

#include <QEvent>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/signals/stop_signals.h"
#include "suite/unhandled_error.h"

namespace suite {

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
  void closeOnStopSignal(std::function<void(const QString& signalName)> close) {
    stops_ = std::make_unique<plat::StopSignals>();
    QObject::connect(stops_.get(), &plat::StopSignals::stopRequested, this,
                     [this, close = std::move(close)](int signalNumber) {
                       const QString name = plat::StopSignals::name(signalNumber);
                       logStop(name);
                       close(name);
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

  std::string program_;
  std::string logFile_;
  std::unique_ptr<plat::StopSignals> stops_;
};

// The day-log line of a stop request.
void logStopRequest(std::string_view logFile, const QString& signalName);

template <class Base>
void GuardedApplication<Base>::logStop(const QString& name) {
  logStopRequest(logFile_, name);
}

}  // namespace suite
