// The session manager's automount inhibitor (see session_inhibitor.h).
#include "launcher/stobbel/session_inhibitor.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <cstdlib>
#include <filesystem>

namespace stobbel {
namespace {

const QString kService = QStringLiteral("org.gnome.SessionManager");
const QString kPath = QStringLiteral("/org/gnome/SessionManager");
const QString kInterface = QStringLiteral("org.gnome.SessionManager");
// A session manager that does not answer in this time is not waited for
// (real time: it guards against a hung peer).
constexpr int kCallTimeoutMs = 5000;

// A desktop session names its bus in the environment, or puts it at
// $XDG_RUNTIME_DIR/bus. Without either there is none to ask: the bus library
// would otherwise try to launch a bus of its own.
bool sessionBusNamed() {
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
    return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::error_code ec;
  return runtime && *runtime &&
         std::filesystem::is_socket(std::filesystem::path(runtime) / "bus", ec);
}

}  // namespace

bool SessionInhibitor::hold(const std::string& appId, const std::string& reason, std::string* why) {
  if (!sessionBusNamed()) {
    if (why) *why = "No session bus: the desktop session's automount inhibitor is not held";
    return false;
  }
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    if (why)
      *why = "No session bus (" + bus.lastError().message().toStdString() +
             "): the desktop session's automount inhibitor is not held";
    return false;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Inhibit");
  // Arguments: application id, top-level window (none), reason, flags.
  call << QString::fromStdString(appId) << quint32(0) << QString::fromStdString(reason)
       << kInhibitAutomount;
  const QDBusReply<quint32> reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
  if (!reply.isValid()) {
    if (why)
      *why = "No session manager holds the automount inhibitor: " +
             reply.error().message().toStdString();
    return false;
  }
  cookie_ = reply.value();
  return true;
}

void SessionInhibitor::release() {
  if (!cookie_) return;
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Uninhibit");
  call << *cookie_;
  cookie_.reset();
  // Whatever the answer, the session drops the inhibitor with this
  // program's connection at its end.
  QDBusConnection::sessionBus().call(call, QDBus::Block, kCallTimeoutMs);
}

}  // namespace stobbel
