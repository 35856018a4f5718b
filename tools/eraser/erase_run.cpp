// The eraser's run; see erase_run.h.
#include "tools/eraser/erase_run.h"

#include <cstdio>
#include <memory>
#include <thread>

#include "devices/burnlib/burn.h"
#include "platform/core/text.h"
#include "platform/core/timescale.h"
#include "suite/tool_answers.h"
#include "tools/common/disc_probe.h"
#include "tools/common/disc_run.h"
#include "tools/common/tool_env.h"
#include "tools/eraser/erase_disc.h"

namespace eraser {
namespace {

namespace fs = std::filesystem;
using plat::format;

// The disc types the run agrees to blank. A type added here also needs a case in
// eraseEstimateSeconds(), which otherwise gives 0 and lets the progress steps race by at 1 ms
// each.
bool erasable(int discType) {
  return discType == 3 || discType == 7 || discType == 8 || discType == 9 || discType == 19;
}

void print(const plat::NotifyMessage& m) {
  std::printf("Sender: %s\nDevice: %s\nAction: %s\nResult: %s\nInfo: %s\n",
              plat::senderText(m).c_str(), plat::deviceText(m).c_str(), plat::actionText(m).c_str(),
              plat::resultText(m).c_str(), plat::infoText(m).c_str());
}

// One erase from drive check to final record. Each path through run() and erase() calls end()
// once, so the caller gets a single final answer. The log is held by reference and must outlive
// the object.
class EraseRun : tools::DiscRun {
 public:
  EraseRun(const tools::ToolCommandLine& line, tools::Reporter& reporter, suite::DayLog& log)
      : DiscRun(line, reporter), log_(log) {}

  void run() {
    const char letter = targetDrive();
    // Checked before the library is started, so a wrong target is answered without touching the
    // burning library.
    if (!burn::identifyDrive(letter).optical) {
      log_.write(format("The target %s is not a CD/DVD drive", disc_.driveText.c_str()));
      return end("Error", "Drive");
    }
    libraryLog_ = tools::startToolLibraryLog(log_.folder(), "sbEraser", log_.on());
    log_.write(format("Application started %s for [%s]", kVersion, line_.caller.c_str()));
    burn::Result started;
    library_ = burn::Library::start(libraryLog_, &started);
    if (!library_) {
      log_.write("Pyrith_UpStartExEx(.....) failed, program abort!");
      end("Error", suite::libraryNotStartedInfo());
      log_.write(format("Pyrith_UpStartEx(...) failed for [%s]", line_.caller.c_str()));
      return;
    }
    log_.write("Geting disc info");
    // Fills disc_, on which the type check, the estimate and the final info all depend.
    if (!tools::getTestrel(*library_, disc_, {true, &log_})) return end("Error", "Drive");
    // The same action text the progress thread sets, so a refusal here and a finished erase are
    // reported under one action.
    reporter_.setAction("Ereasing");
    reporter_.setResultInfo("", disc_.discTypeText);
    if (!erasable(disc_.discType)) {
      end("Error", summary());
      log_.write(
          format("Disc type [%s] for [%s]", disc_.discTypeText.c_str(), line_.caller.c_str()));
      return;
    }
    erase();
  }

 private:
  std::string summary() const { return "Disc\n" + disc_.discTypeText; }

  void erase() {
    EraseProgress progress(reporter_);
    progress.start();
    std::this_thread::sleep_for(plat::scaled(100));
    // Only the exact text "fullerase" selects the full erase; any other action gets the quick one.
    const bool ok = eraseDisc(*library_, {disc_, line_.action == "fullerase"}, progress, log_);
    // Joins the progress thread, so no "Progress" can follow the final record. An estimate already
    // published is still sent as "Start" first.
    progress.stop();
    log_.write(
        format(ok ? "Disc in %s erase OK" : "Disc in %s erase failed", line_.target.c_str()));
    if (reporter_.callerKnown())
      log_.write(
          format("Send result [%s] to caller [%s]", ok ? "OK" : "Error", line_.caller.c_str()));
    end(ok ? "OK" : "Error", summary());
    if (!libraryLog_.empty()) {
      log_.write(
          format("[%s] Removing Pyrith log file: %s", line_.caller.c_str(), libraryLog_.c_str()));
      // The library's log is deleted after a successful erase and stays on disk after a failed
      // one. The error code keeps a failed removal from throwing once the final record is out.
      if (ok) {
        std::error_code ec;
        fs::remove(libraryLog_, ec);
      }
    }
  }

  // The end, and the final record printed.
  void end(const std::string& result, const std::string& info) {
    // The base class finishes the record first; printing before that would show the previous
    // state.
    DiscRun::end(result, info);
    print(reporter_.record());
  }

  suite::DayLog& log_;
  fs::path libraryLog_;
};

}  // namespace

void runEraser(const tools::ToolCommandLine& line, tools::Reporter& reporter, suite::DayLog& log) {
  EraseRun(line, reporter, log).run();
}

}  // namespace eraser
