// Trimbel, the data burner (windowless): reads a data job file into a disc
// tree, checks the disc, builds the job's file system and burns it (with a
// test write and a verify when the job asks), or writes it as an image file
// when the target is a path; reports to its caller with sender "Trimbor".
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "devices/burnlib/burn.h"
#include "platform/core/timescale.h"
#include "suite/day_log.h"
#include "suite/program_start.h"
#include "suite/programs.h"
#include "suite/registry_keys.h"
#include "suite/suite_folders.h"
#include "suite/tool_answers.h"
#include "tools/common/command_line.h"
#include "tools/common/reporter.h"
#include "tools/common/tool_env.h"
#include "tools/common/tool_guard.h"
#include "tools/trimbel/burner_run.h"
#include "tools/trimbel/disc_target.h"
#include "tools/trimbel/image_target.h"

namespace {

namespace fs = std::filesystem;

constexpr int kJobRefusedExit = 1;

void removeFile(const fs::path& file) {
  std::error_code ec;
  if (!file.empty()) fs::remove(file, ec);
}

int run(const std::vector<std::string>& args) {
  if (!suite::registryStoreOpens("Trimbel", "Trimbel.log")) return suite::kRegistryUnusableExit;
  tools::registerProgramPath(suite::toolkeys::kTrimbel);
  const fs::path logFolder = suite::createLogFolders();
  suite::DayLog log(logFolder, "Trimbel.log", suite::debugLoggingOn());
  const fs::path libraryLog = tools::startNumberedLibraryLog(logFolder, "sbTrimbel", log.on());
  log.write("Application started " + std::string(suite::kTrimbelVersion) + " for []");
  for (const fs::path& left : trimbel::removeImagesOfEndedRuns())
    log.write("Removed the unfinished image " + left.string() + " of an earlier run");

  const auto line = tools::parseToolCommandLine(args, tools::CommandLineFlavor::DataBurner);
  const char* missing = line.target.empty()   ? "No target device specified"
                        : line.source.empty() ? "No source script file specified"
                                              : nullptr;
  if (missing) {
    // Without a target or a job there is no one to answer.
    log.write(std::string(missing) + ", program terminated");
    removeFile(libraryLog);
    log.write("Program exit");
    return 0;
  }

  tools::Reporter reporter(line.caller, suite::kTrimbelSender, line.target, line.action);
  reporter.keepRecordsBesideJob(line.source, line.target);
  std::unique_ptr<burn::Library> library;
  // The library is shut down before its log goes: its last line would
  // bring the file back.
  const auto finish = [&](const trimbel::Outcome& outcome) {
    reporter.finish(outcome.ok ? "OK" : "Error", outcome.info);
    library.reset();
    if (outcome.ok) removeFile(libraryLog);
    log.write("Program exit");
    return 0;
  };

  burn::Result started;
  library = burn::Library::start(libraryLog, &started);
  if (!library) {
    log.write("Pyrith_UpStartEx() ... failed: " + started.message());
    return finish({false, suite::libraryNotStartedInfo()});
  }
  reporter.startProgress(plat::scaled(500));

  trimbel::DataJob job;
  trimbel::BurnerRun burnerRun{line, job, log, reporter, *library};
  job.trace = [&burnerRun](const std::string& text) { burnerRun.trace(text); };
  const auto loaded = trimbel::loadContentFromFile(line.source, job);
  for (const auto& s : job.skipped) log.write("Missing file left out: " + s);
  if (!loaded.ok) {
    log.write("LoadContentFromFile(" + line.source + ") returns error: " + loaded.error);
    // The job is refused: the record says so, and so does the exit code for
    // whoever runs the burner from a script.
    finish({false, "Source"});
    return kJobRefusedExit;
  }
  return finish(trimbel::isDriveTarget(line.target) ? trimbel::burnDiscTarget(burnerRun)
                                                    : trimbel::writeImageTarget(burnerRun));
}

}  // namespace

int main(int argc, char** argv) {
  return tools::guardedToolMain(
      argc, argv, {suite::kTrimbelSender, "Trimbel.log", tools::CommandLineFlavor::DataBurner},
      run);
}
