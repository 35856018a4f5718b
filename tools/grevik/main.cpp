// Grevik, the disc grabber (windowless): reads the disc in one drive into an
// image file (an ISO image, or a ".mds"/".mdf" pair) or, for an audio CD,
// into WAV files in the suite's temporary folder, and answers its caller
// with sender "Grevik": "Progress" and one final "OK" (the image written, or
// "Waves" and the WAV files' base name) or "Error" with a detail. The drive
// is the first letter of the target ("E:" or "E: VENDOR PRODUCT"). Started
// without arguments it only records its path.
#include <filesystem>
#include <string>
#include <vector>

#include "devices/burnlib/burn.h"
#include "platform/core/text.h"
#include "platform/core/timescale.h"
#include "suite/day_log.h"
#include "suite/programs.h"
#include "suite/registry_keys.h"
#include "suite/suite_folders.h"
#include "suite/tool_answers.h"
#include "tools/common/command_line.h"
#include "tools/common/disc_probe.h"
#include "tools/common/reporter.h"
#include "tools/common/tool_env.h"
#include "tools/common/tool_guard.h"
#include "tools/grevik/disc_grab.h"
#include "tools/grevik/grab_plan.h"

namespace {

namespace fs = std::filesystem;

grevik::Outcome grab(const std::string& source, burn::Library& library, tools::DiscRecord& record,
                     tools::Reporter& reporter, suite::DayLog& log) {
  if (!tools::getTestrel(library, record, {false, &log})) return {false, "Drive"};
  burn::Result opened;
  auto device = library.createDevice(record.deviceName, {}, &opened);
  burn::Toc toc;
  if (!device || (record.discType != burn::kDiscTypeEmpty && !device->tocInformation(toc))) {
    log.write("Cannot read the disc in " + record.driveText + ": " + opened.message());
    return {false, "Drive"};
  }
  grevik::Refusal refusal;
  const auto plan = grevik::planGrab(record, toc, source, &refusal);
  if (!plan) {
    log.write("The disc in " + record.driveText + " (" + record.discTypeText +
              ") cannot be grabbed: " + refusal.why);
    return {false, refusal.info};
  }
  grevik::GrabRun run{*device, reporter, log, record.discType};
  if (plan->kind == grevik::GrabKind::Waves) {
    log.write("Grab audio CD into [" + plan->base + "_n.wav]");
    return grevik::grabWaves(run, *plan, suite::makeTempFolder());
  }
  log.write("Grab disc into [" + plan->image.string() + "]");
  return grevik::grabImage(run, *plan);
}

int run(const std::vector<std::string>& args) {
  tools::registerProgramPath(suite::toolkeys::kGrevik);
  const fs::path logFolder = suite::createLogFolders();
  suite::DayLog log(logFolder, "Grevik.log", suite::debugLoggingOn());
  // What a grab killed midway left (its WAV files being written) goes now.
  for (const fs::path& left : grevik::removeUnfinishedGrabs(suite::makeTempFolder()))
    log.write("Removed the unfinished grab " + left.string());
  if (args.empty()) return 0;  // a start that only records the path

  auto line = tools::parseToolCommandLine(args);
  line.target = plat::upperCase(line.target);
  tools::DiscRecord record;
  record.driveText = line.target.empty() ? std::string() : line.target.substr(0, 1) + ":";
  tools::Reporter reporter(line.caller, suite::kGrevikSender, record.driveText, line.action);
  log.write("Application started " + std::string(suite::kGrevikVersion) + " for [" + line.caller +
            "]");
  log.write("Grab disc in [" + record.driveText + "] to [" + line.source + "]");
  const auto end = [&](const grevik::Outcome& outcome) {
    reporter.finish(outcome.ok ? "OK" : "Error", outcome.info);
    log.write("Notify [" + line.caller + "] grab result [" + (outcome.ok ? "OK" : "Error") + "] " +
              outcome.info);
    if (line.debug) tools::debugPause();
    log.write("Application terminated\n");
    return 0;
  };
  if (record.driveText.empty() || !burn::identifyDrive(record.driveText[0]).optical) {
    log.write("The target " + line.target + " is not a CD/DVD drive, program abort");
    return end({false, "Drive"});
  }
  if (line.source.empty()) {
    log.write("No image path given, program abort");
    return end({false, "Source"});
  }
  const fs::path libraryLog = tools::startToolLibraryLog(logFolder, "sbGrevik", log.on());
  burn::Result started;
  auto library = burn::Library::start(libraryLog, &started);
  if (!library) {
    log.write("The burning library does not start: " + started.message());
    return end({false, suite::libraryNotStartedInfo()});
  }
  reporter.startProgress(plat::scaled(1000));
  const grevik::Outcome outcome = grab(line.source, *library, record, reporter, log);
  library.reset();
  if (outcome.ok && !libraryLog.empty()) {
    std::error_code ec;
    fs::remove(libraryLog, ec);
  }
  return end(outcome);
}

}  // namespace

int main(int argc, char** argv) {
  return tools::guardedToolMain(argc, argv, {suite::kGrevikSender, "Grevik.log"}, run);
}
