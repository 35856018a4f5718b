// The job engine's peers over the program frame.
#include "queue/engine/frame_ports.h"

#include <thread>

#include "frame/day_log.h"
#include "frame/frame.h"
#include "platform/core/process.h"
#include "platform/core/timescale.h"
#include "platform/drives/drives.h"
#include "platform/mailbox/mailbox.h"
#include "queue/model/shared_log.h"

namespace kestrin {

namespace {

// Carries the engine's requests over to the program frame: tool starts, log lines, records for the
// mailbox listeners, and the drive and tray watches. Most calls pass straight through to the
// frame, which owns the state they touch; only the user-line callback is held here. Drive letters
// are turned into array indexes first, so a bad letter never reaches the watch's array. The tray
// test is the one call that blocks, sleeping and timing the eject.
constexpr const char* kDayLogFile = "ZRQueneManager.log";

// Maps a letter of either case to 0..25, so 'd' and 'D' both give 3; other characters give -1,
// which callers must test before indexing.
int letterIndex(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  return letter >= 'A' && letter <= 'Z' ? letter - 'A' : -1;
}

}  // namespace

FramePorts::FramePorts(frame::Frame& frame, std::function<void(const std::string&)> userLine)
    : frame_(frame), userLine_(std::move(userLine)) {}

std::string FramePorts::caption() const { return frame_.szMailboxTitle(); }

bool FramePorts::startTool(Tool tool, const std::vector<std::string>& args, bool hidden,
                           std::string* error) {
  const auto& p = frame_.paths;
  std::filesystem::path path;
  switch (tool) {
    case Tool::Harnel:
      path = p.harnel;
      break;
    case Tool::Testrel:
      path = p.testrel;
      break;
    case Tool::Trimbel:
      path = p.trimbel;
      break;
    case Tool::Corvath:
      path = p.corvath;
      break;
    case Tool::Sundral:
      path = p.sundral;
      break;
    case Tool::Lumerra:
      path = p.lumerra;
      break;
    case Tool::Eraser:
      path = p.eraser;
      break;
    case Tool::Ulvic:
      path = p.ulvic;
      break;
  }
  // An empty path means the tool is not installed, so nothing is started; `error` may be null and
  // is written only on failure.
  if (path.empty()) {
    if (error) *error = std::string(toolName(tool)) + " is not installed";
    return false;
  }
  const auto started =
      plat::startProgram(path, args, hidden ? plat::Show::Hidden : plat::Show::Normal);
  if (!started.started && error) *error = path.string() + ": " + started.error;
  return started.started;
}

void FramePorts::userLog(std::string_view text) {
  // The frame returns the line as it logged it, so the window shows the same text as the log.
  const std::string line = frame_.AppendLogLine(text);
  if (userLine_) userLine_(line);
}

void FramePorts::diagLog(std::string_view text) { frame::WriteLogLine(text, kDayLogFile); }

void FramePorts::sharedLog(std::string_view text) { AppendLogToFile(text, sharedLogFilePath()); }

void FramePorts::sendToListeners(const plat::NotifyMessage& record) {
  // Packed once, as the same bytes go to each listener.
  const std::string bytes = plat::packNotify(record);
  for (const auto& listener : frame_.router.listeners())
    plat::mailbox::send(listener, plat::COPYDATA_NOTIFY, bytes);
}

void FramePorts::setDriveWatchOff(char letter, bool off) {
  if (const int i = letterIndex(letter); i >= 0) frame_.driveWatch.DriveWatchOff[i] = off ? 1 : 0;
}

bool FramePorts::driveWatchOff(char letter) const {
  const int i = letterIndex(letter);
  // A character that is no drive letter counts as switched off, while the setter ignores it.
  return i < 0 || frame_.driveWatch.DriveWatchOff[i] != 0;
}

void FramePorts::startDriveWatch() {
  frame_.driveWatch.bRunStarted = true;
  frame_.driveWatch.StartDriveReadyThread();
}

bool FramePorts::startTrayWatch(int driveCommand, const std::string& drive) {
  // Set before the start, so the watch already knows which command it is holding back.
  frame_.trayWatch.nDriveCommand = driveCommand;
  return frame_.trayWatch.StartTrayWatch(drive);
}

// Runs off the main thread (the engine calls it from a worker).
int FramePorts::testDriveTray(char letter) {
  std::this_thread::sleep_for(plat::scaled(300));
  // The clock starts after the settling pause, so the result covers the eject alone.
  const auto start = std::chrono::steady_clock::now();
  if (plat::ejectTray(letter) == plat::EjectResult::Failed) return -1;
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - start)
                           .count();
  // An eject of 1500 ms gets a pause before the tray closes; one of 4 ms or 20000 ms is closed at
  // once.
  if (elapsed > 10 && elapsed < 20000) {
    std::this_thread::sleep_for(plat::scaled(1000));
    plat::closeTray(letter);
  } else {
    plat::closeTray(letter);  // a tray is never left open behind the robot
  }
  return static_cast<int>(elapsed);
}

}  // namespace kestrin
