// What the job engine needs from the program around it: starting the other
// programs, the printer library and the label renderer, the logs, the
// listeners, the drive and tray watches. The program
// (Kestrin) gives it the frame's services; the engine's tests give it fakes
// that record every command, so a run can be checked without processes.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "labels/render/client/render_run.h"
#include "platform/mailbox/notify_message.h"

namespace kestrin {

// The programs the engine starts; the paths come from the frame's sibling
// program paths.
enum class Tool { Harnel, Testrel, Trimbel, Corvath, Sundral, Lumerra, Eraser, Ulvic };
const char* toolName(Tool tool);

class EnginePorts {
 public:
  virtual ~EnginePorts() = default;

  // The mailbox caption the other programs answer to ("ZR_Spooler:").
  virtual std::string caption() const = 0;

  // Starts a program with an argument vector; false (with a reason in
  // `error`) when it could not be started.
  virtual bool startTool(Tool tool, const std::vector<std::string>& args, bool hidden,
                         std::string* error) = 0;
  // A worker program the engine watches: as startTool, and `exited` runs on
  // the main thread once the program has ended (whatever it reported). The
  // id is what stopWorker takes; 0 when the start failed.
  virtual int startWorker(Tool tool, const std::vector<std::string>& args, bool hidden,
                          std::string* error, std::function<void()> exited) = 0;
  // Every message the mailbox already acknowledged to its sender is handed
  // to the engine's record pump now: a worker program's records, sent before
  // it ended, are queued when its end is seen.
  virtual void takeDeliveredMessages() {}
  // Stops a worker program the engine gave up on (it keeps running
  // otherwise, also after the queue manager has ended).
  virtual void stopWorker(int /*id*/) {}
  // Whether a worker program is installed (its path is known).
  virtual bool toolInstalled(Tool /*tool*/) const { return true; }
  // Whether the robots manager runs (its mailbox answers).
  virtual bool robotsManagerRunning() const { return true; }

  // The user log (time-stamped, sent to the listeners as "LogInfo") and the
  // day log of the program.
  virtual void userLog(std::string_view text) = 0;
  virtual void diagLog(std::string_view text) = 0;
  // The shared log file of the suite ("OrvanePro3.log").
  virtual void sharedLog(std::string_view text) = 0;

  // A record to every listener of the mailbox (kind 1000).
  virtual void sendToListeners(const plat::NotifyMessage& record) = 0;

  // The drive watch: 1 = ignore the letter's drive, 0 = report its next disc.
  virtual void setDriveWatchOff(char letter, bool off) = 0;
  virtual bool driveWatchOff(char letter) const = 0;
  // Starts the drive watch's polling thread (once; later calls do nothing).
  virtual void startDriveWatch() = 0;

  // The tray watch (postponed robot commands): true when the command must
  // wait for the tray of `drive` to open; the watch reports it later.
  virtual bool startTrayWatch(int driveCommand, const std::string& drive) = 0;

  // Ejects and closes a drive's tray, returns the ejection time in ms, or -1.
  virtual int testDriveTray(char letter) = 0;
  // Asks the drive whether it holds a disc now (never closes a tray):
  // nothing when the drive cannot tell.
  virtual std::optional<bool> discInDrive(char /*letter*/) const { return std::nullopt; }
  // Whether a disc in the drive can be read as soon as the drive reports it
  // (a simulated or file drive): then the settle pauses before the disc
  // check and the burner are not taken. A real drive takes them.
  virtual bool driveReadyAtOnce(char /*letter*/) const { return false; }
  // The same, closing the drive's tray first when it is open (an open tray
  // cannot tell whether a disc lies on it); it takes the tray's time, so it
  // is called off the main thread.
  virtual std::optional<bool> discInClosedDrive(char letter) { return discInDrive(letter); }

  // The printer library (ZR_Prns_Print): a session number (0 and up) or a
  // negative result at once; the print's messages come later, on the main
  // thread, through JobEngine::PrintCallback.
  virtual int printLabel(const std::string& /*device*/, const std::filesystem::path& /*bitmap*/,
                         int /*quality*/) {
    return -3;
  }
  // Ends a print of printLabel canceled (ZR_Prns_Cancel).
  virtual void cancelLabelPrint(int /*session*/) {}
  // Renders a label design with the label renderer, bounded, away from the
  // main thread; `done` runs later on the main thread, never inside this
  // call. `mergeFieldFile` may be empty. The renderer starts in
  // `workingFolder` (empty: this program's own): the folder of the design a
  // job's copy was made from, where the merge data and pictures it names
  // relative to itself lie.
  using RenderDone = std::function<void(const labels::RenderRun&)>;
  virtual void renderLabel(const std::filesystem::path& /*design*/,
                           const std::filesystem::path& /*mergeFieldFile*/,
                           const std::filesystem::path& /*workingFolder*/, RenderDone /*done*/) {}
  // The printer library's printer type of a device (ZR_Prns_GetPrinterType;
  // 0 = it does not print). It may wait for a print system: called off the
  // main thread.
  virtual int printerType(const std::string& /*device*/) const { return 0; }
  // Why the printer library cannot print on a device as it is named now (a
  // printers.ini binding to a CUPS queue the scheduler lacks, or no
  // scheduler); empty when it can. It may wait for a print system: called
  // off the main thread.
  virtual std::string printerProblem(const std::string& /*device*/) const { return {}; }
  // Why the printer library cannot print a label bitmap (it does not decode,
  // or is too large); empty when it can. It reads the whole picture: called
  // off the main thread, and ends early (with a problem) once `stop` is set.
  virtual std::string labelProblem(const std::filesystem::path& /*bitmap*/,
                                   std::stop_token /*stop*/) const {
    return {};
  }
  // Progress of a print on a robot's printer (percent), for the window.
  virtual void printProgress(const std::string& /*robotId*/, int /*session*/, int /*percent*/) {}

  // A job's row changed (status, copies, progress): the window refreshes it.
  virtual void jobChanged(int /*jobId*/) {}
  // Progress text of the writer of a drive letter ("Burning 45 %"), for the
  // window's status bar; the letter names the robot and its writer.
  virtual void writerProgress(char /*driveLetter*/, std::string_view /*text*/) {}
};

}  // namespace kestrin
