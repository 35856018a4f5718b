// The drive cycle's real ports; see frame_ports.h.
#include "frontends/drivecycle/frame_ports.h"

#include "devices/drives/drives.h"
#include "suite/day_log.h"

namespace drivecycle {

bool FramePorts::robotCommand(const std::string& verb, const std::string& target,
                              const std::string& source) {
  if (source.empty()) return commands_.send(verb, target);
  return commands_.send(verb, target, {"--source", source});
}

// The day log gets the bare text, while the listener gets the line the frame returns for it.
void FramePorts::memo(const std::string& text) {
  const std::string line = frame_.AppendLogLine(text);
  suite::ProgramLog(text);
  // The listener is optional: calling an empty std::function would throw, so without one the text
  // goes only to the two logs.
  if (memoShown) memoShown(QString::fromStdString(line));
}

void FramePorts::diagnostic(const std::string& text) { suite::ProgramLog(text); }

void FramePorts::startDriveWatch() {
  frame_.driveWatch.startRun();
}

void FramePorts::awaitDisc(char letter) {
  frame_.driveWatch.awaitDisc(letter);
}

bool FramePorts::postponeForTray(int command, const std::string& drive) {
  return frame_.trayWatch.postponeUntilOpen(command, drive);
}

// Gives three answers: true for a disc, false for an empty drive or an open tray, and nullopt when
// there is no device, so a caller can tell "no disc" from "not known".
std::optional<bool> FramePorts::discInDrive(char letter) {
  switch (drives::mediaState(letter)) {
    case drives::MediaState::DiscPresent:
      return true;
    case drives::MediaState::NoDisc:
    case drives::MediaState::TrayOpen:
      return false;
    case drives::MediaState::NoDevice:
      break;
  }
  return std::nullopt;
}

}  // namespace drivecycle
