// SIGTERM and SIGINT through a self-pipe into the event loop (see
// stop_signals.h).
#include "platform/signals/stop_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>

namespace plat {
namespace {

// The pipe lives as long as the process: a handler may still run while a
// watcher goes, and must never write into a descriptor that was closed and
// reused.
std::atomic<int> writeEnd{-1};
int readEnd = -1;

extern "C" void onStopSignal(int signalNumber) {
  const int saved = errno;
  const int fd = writeEnd.load();
  if (fd >= 0) {
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
  }
  errno = saved;
}

bool makePipe() {
  if (readEnd >= 0) return true;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  readEnd = fds[0];
  writeEnd = fds[1];
  return true;
}

void setAction(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signalNumber : {SIGTERM, SIGINT}) ::sigaction(signalNumber, &action, nullptr);
}

}  // namespace

StopSignals::StopSignals(QObject* parent) : QObject(parent) {
  if (!makePipe()) return;
  notifier_ = std::make_unique<QSocketNotifier>(readEnd, QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, &StopSignals::readPipe);
  setAction(onStopSignal);
}

StopSignals::~StopSignals() {
  if (notifier_) setAction(SIG_DFL);
}

void StopSignals::readPipe() {
  unsigned char bytes[16];
  for (;;) {
    const ssize_t n = ::read(readEnd, bytes, sizeof bytes);
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) emit stopRequested(bytes[i]);
  }
}

QString StopSignals::name(int signalNumber) {
  switch (signalNumber) {
    case SIGTERM:
      return QStringLiteral("SIGTERM");
    case SIGINT:
      return QStringLiteral("SIGINT");
    default:
      return QString::number(signalNumber);
  }
}

}  // namespace plat
