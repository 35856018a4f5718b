// Sundral, the audio burner (windowless): burns an audio CD in one drive
// from the tracks of an audio list file or an audio job file (CD-DA tracks
// with their pauses, CD-Text when the job asks for it) and answers its
// caller with sender "Sundral": "Start", "Progress" and one final "OK" or
// "Error". Every track is checked before the disc is touched; a disc that
// cannot take an audio CD is refused before anything is written. Started
// without arguments it only records its path.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "devices/burnlib/burn.h"
#include "platform/core/text.h"
#include "platform/core/timescale.h"
#include "suite/audio_job.h"
#include "suite/day_log.h"
#include "suite/programs.h"
#include "suite/registry_keys.h"
#include "suite/suite_folders.h"
#include "tools/common/command_line.h"
#include "tools/common/reporter.h"
#include "tools/common/tool_env.h"
#include "tools/common/tool_guard.h"
#include "tools/sundral/audio_burn.h"

namespace {

namespace fs = std::filesystem;

int run(const std::vector<std::string>& args) {
  tools::registerProgramPath(suite::toolkeys::kSundral);
  const fs::path logFolder = suite::createLogFolders();
  suite::DayLog log(logFolder, "Sundral.log", suite::debugLoggingOn());
  if (args.empty()) return 0;  // a start that only records the path

  auto line = tools::parseToolCommandLine(args);
  line.target = plat::upperCase(line.target);
  const std::string drive = line.target.empty() ? std::string() : line.target.substr(0, 1) + ":";
  tools::Reporter reporter(line.caller, suite::kSundralSender, drive, line.action);
  log.write("Application started " + std::string(suite::kSundralVersion) + " for [" + line.caller +
            "]");
  log.write("Burn audio CD [" + line.source + "] in [" + drive + "]");
  const auto end = [&](bool ok, const std::string& info) {
    reporter.finish(ok ? "OK" : "Error", info);
    log.write("Notify [" + line.caller + "] burn result [" + (ok ? "OK" : "Error") + "]");
    if (line.debug) tools::debugPause();
    log.write("Application terminated\n");
    return 0;
  };

  if (drive.empty() || !burn::identifyDrive(drive[0]).optical) {
    log.write("The target " + line.target + " is not a CD/DVD drive, program abort");
    return end(false, "Drive");
  }
  std::string error;
  auto job = audiojob::readAudioJob(line.source, &error);
  std::uint64_t sectors = 0;
  if (job) error = audiojob::burnProblem(*job, &sectors);
  if (!job || !error.empty()) {
    log.write("The tracks of [" + line.source + "] cannot be burned: " + error);
    return end(false, "Source");
  }

  const fs::path libraryLog = tools::startToolLibraryLog(logFolder, "sbSundral", log.on());
  burn::Result started;
  auto library = burn::Library::start(libraryLog, &started);
  if (!library) {
    log.write("The burning library does not start: " + started.message());
    return end(false, "System");
  }
  reporter.startProgress(plat::scaled(1000));
  sundral::AudioBurnRun burnRun{line, *job, log, reporter, *library, sectors};
  const sundral::Outcome outcome = sundral::burnAudio(burnRun);
  // The library is shut down before its log goes: its last line would bring
  // the file back.
  library.reset();
  if (outcome.ok && !libraryLog.empty()) {
    std::error_code ec;
    fs::remove(libraryLog, ec);
  }
  return end(outcome.ok, outcome.info);
}

}  // namespace

int main(int argc, char** argv) {
  return tools::guardedToolMain(argc, argv, {suite::kSundralSender, "Sundral.log"}, run);
}
