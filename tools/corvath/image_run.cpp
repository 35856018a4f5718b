// The image burner's run; see image_run.h.
#include "tools/corvath/image_run.h"

#include <cstdio>
#include <optional>
#include <thread>

#include "devices/burnlib/burn.h"
#include "platform/core/text.h"
#include "platform/core/timescale.h"
#include "suite/day_log.h"
#include "suite/suite_folders.h"
#include "suite/tool_answers.h"
#include "tools/common/burn_events.h"
#include "tools/common/disc_probe.h"
#include "tools/common/disc_run.h"
#include "tools/common/tool_env.h"
#include "tools/corvath/burn_image.h"

namespace corvath {
namespace {

namespace fs = std::filesystem;
using plat::format;

// The disc gate: the error info for a disc that is not burned, else nothing.
std::optional<std::string> refusal(const tools::DiscRecord& disc) {
  switch (disc.discType) {
    case 3:
    case 7:
    case 8:
    case 9:
    case 19:
      return disc.blank ? std::nullopt : std::optional<std::string>("Need erase");
    case burn::kDiscTypeEmpty:
      return "No disc";
    default:
      return disc.blank ? std::nullopt : std::optional<std::string>("Not blank");
  }
}

// "Disc", a line end and the disc type text, as the end of a burn reports it.
std::string discSummary(const tools::DiscRecord& disc) { return "Disc\n" + disc.discTypeText; }

class ImageRun : tools::DiscRun {
 public:
  ImageRun(const tools::ToolCommandLine& line, tools::Reporter& reporter)
      : DiscRun(line, reporter) {}

  void run() {
    const char letter = targetDrive();
    if (!burn::identifyDrive(letter).optical) return reporter_.finish("Error", "Drive");
    const fs::path logFolder = suite::createLogFolders();
    log_ = std::make_unique<suite::DayLog>(logFolder, "Kindlar.log", suite::debugLoggingOn());
    libraryLog_ = tools::startToolLibraryLog(logFolder, "sbCorvath", log_->on());
    log(format("Application [%s] started for [%s]", kVersion, line_.caller.c_str()));
    log(format("Burn image [%s] for [%s]", line_.source.c_str(), line_.target.c_str()));
    // The image as it stands first: a truncated, random or unreadable image
    // (a FIFO included, refused before it is opened) ends the run before the
    // disc is even looked at.
    std::string why;
    if (!openImageFile(line_.source, image_, why)) {
      log("The image is not burned: " + why);
      std::printf("%s\n", why.c_str());
      return reporter_.finish("Error", "Source");
    }
    burn::Result started;
    library_ = burn::Library::start(libraryLog_, &started);
    if (!library_) {
      log(format("Application [%s] abort due to Pyrith_UpStartEx() failed\n", kVersion));
      return reporter_.finish("Error", suite::libraryNotStartedInfo());
    }
    log(format("Detecting testrel for [%s]", line_.caller.c_str()));
    if (!tools::getTestrel(*library_, disc_, {true, log_.get()})) return end("Error", "Drive");
    if (auto refused = refusal(disc_)) return refuse(*refused);
    burn();
  }

 private:
  void log(const std::string& line) { log_->write(line); }

  void refuse(const std::string& info) {
    log(format(info == "No disc" ? "Application [%s] abort due to no disc in drive\n"
                                 : "Application [%s] abort due to disc in drive is not blank\n",
               kVersion));
    end("Error", info);
  }

  void burn() {
    ImageWriteJob job;
    job.disc = disc_;
    job.writeSpeed = tools::writeSpeedFor(line_.speed, tools::discClassOf(disc_.discType));
    job.options = parseImageOptions(line_.action);
    job.image = image_;
    std::string why;
    if (!discTakesImage(job.image, disc_, why)) {
      // Nothing has touched the disc: it can go back to the robot unharmed.
      log("The image is not burned: " + why);
      std::printf("%s\n", why.c_str());
      return end("Error", discSummary(disc_));
    }
    // A drive settles before the write; a pseudo-drive (a file) has nothing to settle.
    if (!burn::identifyDrive(disc_.driveText.empty() ? '\0' : disc_.driveText[0]).fileDrive)
      std::this_thread::sleep_for(plat::scaled(2000));
    tools::BurnEventRelay events(reporter_);
    BurnContext context{*library_, reporter_, events, *log_};
    const bool ok = burnImage(job, context);
    end(ok ? "OK" : "Error", discSummary(disc_));
    log(format("Notify [%s] burn result [%s]\n", line_.caller.c_str(), ok ? "OK" : "Error"));
    if (ok && !libraryLog_.empty()) {
      std::error_code ec;
      fs::remove(libraryLog_, ec);
    }
    log("Application terminated\n");
  }

  ImageFile image_;
  std::unique_ptr<suite::DayLog> log_;
  fs::path libraryLog_;
};

}  // namespace

void runImageBurner(const tools::ToolCommandLine& line, tools::Reporter& reporter) {
  ImageRun(line, reporter).run();
}

}  // namespace corvath
