// The desktop session's automount inhibitor, held for as long as the object
// holds it: Linux desktops offer no query before they mount and open a new
// disc, but the session manager ("org.gnome.SessionManager" on the session
// bus, also offered by other desktops' session managers) lets a program
// inhibit automounting (flag 16) while it runs. The session drops the
// inhibitor when the holder's bus connection goes, so a holder that crashes
// or is killed never leaves the desktop without automounting.
#pragma once

#include <QtGlobal>
#include <optional>
#include <string>

namespace stobbel {

inline constexpr quint32 kInhibitAutomount = 16;

class SessionInhibitor {
 public:
  SessionInhibitor() = default;
  SessionInhibitor(const SessionInhibitor&) = delete;
  SessionInhibitor& operator=(const SessionInhibitor&) = delete;
  ~SessionInhibitor() { release(); }

  // Asks the session manager for the inhibitor (needs a QCoreApplication).
  // False, with `why`, when there is no session bus or no session manager
  // on it, or it refused.
  bool hold(const std::string& appId, const std::string& reason, std::string* why);
  bool held() const { return cookie_.has_value(); }
  // Gives the inhibitor back (nothing when none is held).
  void release();

 private:
  std::optional<quint32> cookie_;
};

}  // namespace stobbel
