// Testrel, the disc-information tool: probes the disc in one drive and
// answers its caller with one record (sender "Testrel"): the disc type text
// and a summary (blank and free space, or label and used space).
#include <sys/sysinfo.h>

#include <cstdio>
#include <string>
#include <vector>

#include "devices/burnlib/burn.h"
#include "platform/core/text.h"
#include "suite/day_log.h"
#include "suite/program_start.h"
#include "suite/programs.h"
#include "suite/registry_keys.h"
#include "suite/suite_folders.h"
#include "suite/tool_answers.h"
#include "tools/common/command_line.h"
#include "tools/common/disc_probe.h"
#include "tools/common/reporter.h"
#include "tools/common/tool_env.h"
#include "tools/common/tool_guard.h"

namespace {

// The label on one line: callers read the answer line by line, so a line
// break (or any control character) in a label becomes a blank.
std::string oneLineLabel(std::string label) {
  for (char& c : label) {
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  }
  label.erase(label.find_last_not_of(' ') + 1);
  return label;
}

// The summary line of the answer record.
std::string summary(const tools::DiscRecord& record) {
  std::string info;
  if (record.blank) {
    info = "Blank\n" + tools::megabytes(record.freeSpace) + " MB";
  } else if (record.discTypeText != "Empty") {
    info = oneLineLabel(record.volumeLabel) + "\nUsed Space=" + tools::megabytes(record.usedSpace);
  }
  if (record.audioTrack) {
    info += "\nAudio track";
  } else if (record.multipleTracks) {
    info += "\nMultiple tracks";
  }
  return info;
}

void print(const plat::NotifyMessage& m) {
  std::printf("Sender: %s\nDevice: %s\nResult: %s\nInfo: %s\n", plat::senderText(m).c_str(),
              plat::deviceText(m).c_str(), plat::resultText(m).c_str(), plat::infoText(m).c_str());
}

int run(const std::vector<std::string>& args) {
  if (!suite::registryStoreOpens("Testrel", "Testrel.log")) return suite::kRegistryUnusableExit;
  tools::registerProgramPath(suite::toolkeys::kTestrel);
  const auto logFolder = suite::createLogFolders();
  suite::DayLog log(logFolder, "Testrel.log", suite::debugLoggingOn());
  if (args.empty()) {
    log.write("Too few arguemnts to process a task, program abort!");
    return 0;
  }
  auto line = tools::parseToolCommandLine(args);
  line.target = plat::upperCase(line.target);
  tools::Reporter reporter(line.caller, suite::kTestrelSender, line.target, line.action);
  log.write("Application started " + std::string(suite::kTestrelVersion) + " for [" + line.caller +
            "]");
  std::printf("Target: %s\n", line.target.c_str());

  tools::DiscRecord record;
  record.driveText = line.target.empty() ? std::string(":") : line.target.substr(0, 1) + ":";
  if (line.target.empty() || !burn::identifyDrive(line.target[0]).optical) {
    log.write("The target " + record.driveText + " is not a CD/DVD drive, program abort");
    reporter.finish("Error", "Drive");
    print(reporter.record());
    return 0;
  }

  const auto libraryLog = tools::startToolLibraryLog(logFolder, "sbTestrel", log.on());
  burn::Result started;
  auto library = burn::Library::start(libraryLog, &started);
  struct sysinfo memory {};
  if (sysinfo(&memory) == 0) {
    log.write("Physical RAM: total: " + std::to_string(memory.totalram * memory.mem_unit) +
              ", available: " + std::to_string(memory.freeram * memory.mem_unit));
  }
  if (!library) {
    log.write("Pyrith_UpStartEx(PVOID) failed, program abort!");
    reporter.finish("Error", suite::libraryNotStartedInfo());
    print(reporter.record());
    return 0;
  }

  log.write("Geting disc info");
  const bool probed = tools::getTestrel(*library, record, {false, &log});
  library.reset();
  if (probed && !libraryLog.empty()) {
    std::error_code ec;
    std::filesystem::remove(libraryLog, ec);
  }
  reporter.setAction(record.deviceName);
  if (!probed) {
    // The drive could not be opened: nothing is known about the disc.
    reporter.finish("Error", "Drive");
  } else {
    reporter.finish(record.discTypeText, summary(record));
    if (reporter.callerKnown()) {
      log.write("Send result [" + record.discTypeText + "] to caller [" + line.caller + "]");
    }
  }
  print(reporter.record());
  if (line.debug) tools::debugPause();
  log.write("Program terminated.\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return tools::guardedToolMain(argc, argv, {suite::kTestrelSender, "Testrel.log"}, run);
}
