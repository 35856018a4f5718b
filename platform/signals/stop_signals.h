// The requests to end a program that the system sends (SIGTERM from a
// logout, a service manager or `kill`; SIGINT from Ctrl-C) as a Qt signal on
// the thread that made the watcher, so the program closes as its own "Exit"
// does instead of dying where it stands.
//
// The handlers do no work: each writes the signal's number into a pipe (a
// self-pipe) and returns; the watcher reads the pipe in the event loop and
// emits stopRequested(). The handlers and the pipe are the process's, made
// once; while no watcher exists the signals keep their default action.
#pragma once

#include <QObject>
#include <memory>

class QSocketNotifier;

namespace plat {

class StopSignals : public QObject {
  Q_OBJECT
 public:
  // Takes SIGTERM and SIGINT over for the life of the object (one watcher
  // at a time).
  explicit StopSignals(QObject* parent = nullptr);
  // The signals take their default action again.
  ~StopSignals() override;

  // "SIGTERM", "SIGINT" or the number.
  static QString name(int signalNumber);

 signals:
  void stopRequested(int signalNumber);

 private:
  void readPipe();

  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace plat
