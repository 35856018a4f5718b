// A stand-in for the desktop session manager on a private session bus, for
// the autoplay guard's tests. Run it inside `dbus-run-session`:
//
//   fake_session_manager EVENTS_FILE WATCHED_PID [--no-name]
//
// It appends to EVENTS_FILE, one line each, flushed at once:
//   "bus <address>" and "pid <pid>" at its start;
//   "inhibit <cookie> <flags> <app id> <sender>" for each Inhibit call;
//   "uninhibit <cookie>" when the holder gives it back;
//   "gone <cookie>" when the holder's bus connection ends first (as the
//   session drops the inhibitors of a program that crashed or was killed),
//   seen within 100 ms.
// With --no-name it owns no name: the bus has no session manager. It ends on
// SIGTERM or once WATCHED_PID (the test) has gone, and dbus-run-session then
// ends the bus.
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

QFile* events = nullptr;

void note(const QString& line) {
  events->write(line.toUtf8() + '\n');
  events->flush();
}

}  // namespace

class SessionManager : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.gnome.SessionManager")
 public:
  using QObject::QObject;

 public slots:
  uint Inhibit(const QString& appId, uint toplevel, const QString& reason, uint flags) {
    (void)toplevel;
    (void)reason;
    const uint cookie = next_++;
    const QString holder = message().service();
    held_[cookie] = holder;
    note(QStringLiteral("inhibit %1 %2 %3 %4").arg(cookie).arg(flags).arg(appId, holder));
    return cookie;
  }
  void Uninhibit(uint cookie) {
    if (held_.erase(cookie)) note(QStringLiteral("uninhibit %1").arg(cookie));
  }

 public:
  // Asks the bus whether each holder is still connected. (A watch for the
  // holder's name, set up as its Inhibit is answered, can miss a holder
  // killed at once: the bus may drop it before the watch is in place.)
  void dropGoneHolders(const QDBusConnection& bus) {
    for (auto it = held_.begin(); it != held_.end();) {
      const auto registered = bus.interface()->isServiceRegistered(it->second);
      if (registered.isValid() && !registered.value()) {
        note(QStringLiteral("gone %1").arg(it->first));
        it = held_.erase(it);
      } else {
        ++it;
      }
    }
  }

 private:
  uint next_ = 1;
  std::map<uint, QString> held_;
};

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s EVENTS_FILE WATCHED_PID [--no-name]\n", argv[0]);
    return 2;
  }
  QCoreApplication application(argc, argv);
  QFile file(QString::fromLocal8Bit(argv[1]));
  if (!file.open(QIODevice::Append | QIODevice::Text)) return 1;
  events = &file;
  const pid_t watched = static_cast<pid_t>(std::atoll(argv[2]));
  const bool named = !(argc > 3 && QByteArray(argv[3]) == "--no-name");

  QDBusConnection bus = QDBusConnection::sessionBus();
  SessionManager manager;
  if (named && (!bus.registerObject("/org/gnome/SessionManager", &manager,
                                    QDBusConnection::ExportAllSlots) ||
                !bus.registerService("org.gnome.SessionManager"))) {
    return 1;
  }
  note(QStringLiteral("bus ") + qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"));
  note(QStringLiteral("pid %1").arg(::getpid()));
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (::kill(watched, 0) != 0) application.quit();
    manager.dropGoneHolders(bus);
  });
  watch.start(100);
  return application.exec();
}

#include "fake_session_manager.moc"
