// The label dialogs' host over a frame (see frame_dialog_host.h).
#include "labels/print/dialogs/model/frame_dialog_host.h"

#include <algorithm>

#include "frame/frame.h"
#include "platform/core/process.h"
#include "suite/day_log.h"

namespace labeldialogs {

// Answers the label dialogs' questions from the running frame and from the callbacks its owner
// sets. Both program starts meet in start(), which turns down an empty path and hands the rest to
// `starter`; robotCommand() builds the arguments for robot commands. The frame is held by
// reference, so it must outlive this host.
std::vector<std::string> robotCommand(const std::string& caller, const std::string& action,
                                      const std::string& target, const std::string& source) {
  std::vector<std::string> args = {"--caller", caller, "--action", action, "--target", target};
  // Without a source the flag is left out as well, so "--source" never stands without a value.
  if (!source.empty()) args.insert(args.end(), {"--source", source});
  return args;
}

std::string FrameDialogHost::mailboxCaption() const { return frame_.szMailboxTitle(); }

std::string FrameDialogHost::designerCaption() const { return frame_.szMailboxTitleUnderscored; }

std::string FrameDialogHost::selectedRobot() const {
  return frame_.autoloaders.szSelectedAutoloader;
}

int FrameDialogHost::waitForPrinterType() {
  // settledPrinterType has no default and may be empty; the answer is then the current type,
  // without waiting.
  return settledPrinterType ? settledPrinterType() : currentPrinterType();
}

std::filesystem::path FrameDialogHost::designerPath() const { return frame_.paths.ovlabeler; }

std::filesystem::path FrameDialogHost::rendererPath() const { return frame_.paths.ulvic; }

std::filesystem::path FrameDialogHost::tempFolder() const { return frame_.tempFolder; }

bool FrameDialogHost::start(const std::filesystem::path& program,
                            const std::vector<std::string>& args, plat::Show show,
                            std::string* error) {
  if (program.empty()) {
    if (error) *error = "the program is not installed";
    return false;
  }
  const plat::StartResult result = starter({program, args, show}, {});
  // `error` is written only on failure, so a caller's text stays untouched after a successful
  // start.
  if (!result.started && error) *error = result.error;
  return result.started;
}

bool FrameDialogHost::startRobotsManager(const std::vector<std::string>& args, std::string* error) {
  return start(frame_.paths.harnel, args, plat::Show::Hidden, error);
}

bool FrameDialogHost::startDesigner(const std::vector<std::string>& args, std::string* error) {
  return start(frame_.paths.ovlabeler, args, plat::Show::Normal, error);
}

bool FrameDialogHost::robotListed(const std::string& robotId) {
  // The scan comes first; otherwise the answer would rest on the list of an earlier scan. The id
  // must match exactly, and an empty list gives false.
  frame_.autoloaders.ScanAutoloaders();
  const auto& robots = frame_.autoloaders.robots;
  return std::any_of(robots.begin(), robots.end(),
                     [&](const frame::RobotNode& robot) { return robot.id == robotId; });
}

void FrameDialogHost::routeReplies(ReplySink sink) {
  // The flag is taken before the sink is moved away, as a moved-from function no longer tells
  // reliably whether it was set. An empty sink clears the flag and the router's sink together.
  frame_.router.printSettingsWait = static_cast<bool>(sink);
  frame_.router.setPrintSettingsSink(std::move(sink));
}

void FrameDialogHost::diagLog(const std::string& line) { suite::WriteLogLine(line, kLabelLogFile); }

}  // namespace labeldialogs
