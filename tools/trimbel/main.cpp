// Trimbel, the data burner (windowless): reads a data job file into a disc
// tree, checks the disc, builds the job's file system and burns it (with a
// test write and a verify when the job asks), or writes it as an image file
// when the target is a path; reports to its caller with sender "Trimbor".
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "devices/burnlib/burn.h"
#include "platform/core/files.h"
#include "platform/core/text.h"
#include "platform/core/timescale.h"
#include "suite/day_log.h"
#include "suite/programs.h"
#include "suite/registry_keys.h"
#include "suite/suite_folders.h"
#include "tools/common/command_line.h"
#include "tools/common/disc_probe.h"
#include "tools/common/reporter.h"
#include "tools/common/tool_env.h"
#include "tools/trimbel/disc_tree.h"
#include "tools/trimbel/file_tree.h"

namespace {

namespace fs = std::filesystem;

// Write speeds in KB/s by speed label and disc class.
std::uint32_t writeSpeed(const std::string& label, const tools::DiscRecord& disc) {
  struct Row {
    const char* label;
    std::uint32_t kbs;
  };
  static const Row kCd[] = {{"1.0x", 176},   {"2.0x", 353},   {"2.2x", 387},   {"3.0x", 528},
                            {"4.0x", 706},   {"6.0x", 1056},  {"8.0x", 1400},  {"10.0x", 1760},
                            {"12.0x", 2112}, {"16.0x", 2800}, {"20.0x", 3250}, {"24.0x", 4224},
                            {"32.0x", 5632}, {"36.0x", 6336}, {"40.0x", 7040}, {"44.0x", 7744},
                            {"48.0x", 8448}, {"52.0x", 9152}};
  static const Row kDvd[] = {{"1.0x", 1385},   {"2.0x", 2770},   {"2.4x", 3324},
                             {"3.0x", 4155},   {"4.0x", 5540},   {"5.0x", 6925},
                             {"6.0x", 8310},   {"8.0x", 11080},  {"12.0x", 16620},
                             {"16.0x", 22160}, {"18.0x", 24930}, {"20.0x", 27700}};
  static const Row kBd[] = {{"1.0x", 4495}, {"2.0x", 8991}};
  auto find = [&](const auto& rows, std::uint32_t fallback) {
    for (const auto& row : rows) {
      if (label == row.label) return row.kbs;
    }
    return fallback;
  };
  if (disc.cdClass) return find(kCd, burn::kMaxSpeed);
  if (disc.dvdClass) return find(kDvd, 22160);
  if (disc.bdClass) return find(kBd, burn::kMaxSpeed);
  return burn::kMaxSpeed;
}

// The data burner's class code of the disc in the drive.
int discClassCode(const tools::DiscRecord& disc) {
  switch (tools::discClassOf(disc.discType)) {
    case tools::DiscClass::CD:
      return 0;
    case tools::DiscClass::DVD:
      return 1;
    case tools::DiscClass::BD: {
      const std::uint64_t total = disc.usedSpace + disc.freeSpace;
      return total <= 35'000'000'000ull ? 3 : total <= 75'000'000'000ull ? 4 : 5;
    }
    case tools::DiscClass::None:
      break;
  }
  return (disc.discType >= 10 && disc.discType <= 12) ? 0 : 255;
}

class DataBurner {
 public:
  explicit DataBurner(const std::vector<std::string>& args) : args_(args) {}

  int run() {
    tools::registerProgramPath(suite::toolkeys::kTrimbel);
    logFolder_ = suite::createLogFolders();
    log_ = std::make_unique<suite::DayLog>(logFolder_, "Trimbel.log", suite::debugLoggingOn());
    libraryLog_ = tools::startNumberedLibraryLog(logFolder_, "sbTrimbel", log_->on());
    log_->write("Application started " + std::string(suite::kTrimbelVersion) + " for []");

    line_ = tools::parseToolCommandLine(args_, tools::CommandLineFlavor::DataBurner);
    if (line_.target.empty())
      return endWithoutRecord("No target device specified, program terminated");
    const bool driveTarget = line_.target.size() == 2 && line_.target[1] == ':' &&
                             std::isalpha(static_cast<unsigned char>(line_.target[0]));
    if (line_.source.empty())
      return endWithoutRecord("No source script file specified, program terminated");

    reporter_ = std::make_unique<tools::Reporter>(line_.caller, suite::kTrimbelSender, line_.target,
                                                  line_.action);

    burn::Result started;
    library_ = burn::Library::start(libraryLog_, &started);
    if (!library_) {
      log_->write("StarBurn_UpStartEx() ... failed: " + started.message());
      return finish(false, "System");
    }
    reporter_->startProgress(plat::scaled(500));

    const auto loaded = trimbel::loadContentFromFile(line_.source, job_);
    for (const auto& t : job_.trace) trace(t);
    for (const auto& s : job_.skipped) log_->write("Missing file left out: " + s);
    if (!loaded.ok) {
      log_->write("LoadContentFromFile(" + line_.source + ") returns error: " + loaded.error);
      return finish(false, "Source");
    }
    return driveTarget ? burnJob() : writeImageJob();
  }

 private:
  int endWithoutRecord(const std::string& message) {
    log_->write(message);
    removeLibraryLog();
    log_->write("Program exit");
    return 0;
  }

  void trace(const std::string& text) { std::printf("%s\n", text.c_str()); }

  void removeLibraryLog() {
    std::error_code ec;
    if (!libraryLog_.empty()) fs::remove(libraryLog_, ec);
  }

  int finish(bool ok, const std::string& info) {
    reporter_->finish(ok ? "OK" : "Error", info);
    library_.reset();
    if (ok && deleteLibraryLog_) removeLibraryLog();
    log_->write("Program exit");
    return 0;
  }

  bool buildTree(trimbel::FileTree& tree) {
    log_->write("Start BuildISO9660JolietFileTree");
    std::string error;
    if (!trimbel::buildFileTree(job_, item_, tree, error)) {
      log_->write("The file tree cannot be built: " + error);
      deleteLibraryLog_ = false;
      return false;
    }
    for (const auto& s : tree.skipped) log_->write("File left out: " + s);
    trace(job_.fileSystem == trimbel::kUdf ? "StarBurn_UDF2_ISO9660FileTreeCreate(...) OK"
                                           : "StarBurn_ISO2_ISO9660FileTreeCreate(...) OK");
    return true;
  }

  // ---------------------------------------------------------------- image target

  int writeImageJob() {
    trace("This job is target to write iso file");
    trimbel::FileTree tree;
    if (!buildTree(tree)) return finish(false, "Source");
    const fs::path target(line_.target);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::error_code ec;
    if (!fs::is_directory(folder, ec) || fs::is_directory(target, ec) ||
        ::access(folder.c_str(), W_OK) != 0) {
      trace("EXITing with failure!!!");
      log_->write("CreateFile('" + line_.target + "') failed");
      return finish(false, "Target");
    }
    const std::uint64_t size = tree.image->size();
    if (auto free = plat::freeSpace(folder); !free || *free < size) {
      log_->write(std::to_string(size) + " bytes of image will not fit into the free space of '" +
                  folder.string() + "'");
      return finish(false, "Target");
    }
    reporter_->stopProgress();
    reporter_->send("Start", "");
    int last = -1;
    auto result = burn::image::writeImageFile(
        *tree.image, target, [&](std::uint64_t done, std::uint64_t total) {
          const int percent = total ? static_cast<int>(done * 100 / total) : 100;
          if (percent != last && percent != 100)
            reporter_->send("Progress", std::to_string(percent));
          last = percent;
        });
    if (!result) {
      log_->write("Writing the image file failed: " + result.message());
      return finish(false, sourcesStillThere() ? "Target" : "Source");
    }
    if (job_.fileSystem != trimbel::kUdf) reporter_->send("Progress", "100");
    return finish(true, "100");
  }

  bool sourcesStillThere(const trimbel::DiscNode* node = nullptr) const {
    if (!node) node = &job_.root;
    for (const auto& child : node->children) {
      std::error_code ec;
      if (!child->folder && !fs::is_regular_file(child->source, ec)) return false;
      if (child->folder && !sourcesStillThere(child.get())) return false;
    }
    return true;
  }

  // ---------------------------------------------------------------- disc target

  void onEvent(int event, std::uint64_t total, std::uint64_t done) {
    const int percent = total ? static_cast<int>(done * 100 / total) : 0;
    switch (event) {
      case burn::kEventReadProgress:
        if (percent != lastReadPercent_) {
          lastReadPercent_ = percent;
          reporter_->send("Progress", std::to_string(percent));
        }
        break;
      case burn::kEventWriteProgress:
        reporter_->setPercent(percent);
        break;
      case burn::kEventCacheFull:
      case burn::kEventWriteBegin:
        reporter_->send("Start", "");
        break;
      case burn::kEventWriteEnd:
        reporter_->send("Progress", "100");
        break;
      default:
        break;
    }
  }

  // The probe and the checks before writing; the failure class on false.
  bool prepare(std::string& failure) {
    const char letter = plat::upperAscii(line_.target[0]);
    disc_ = {};
    disc_.driveText = std::string(1, letter) + ":";
    trace(disc_.driveText);
    const auto identity = burn::identifyDrive(letter);
    if (!identity.optical) {
      log_->write("The target " + disc_.driveText + " is not a CD/DVD drive");
      failure = "Target";
      return false;
    }
    if (!tools::getTestrel(*library_, disc_)) {
      const std::string text =
          "Failed to initialise drive " + disc_.driveText.substr(0, 1) + ": " + identity.kernelName;
      reporter_->sendText(text);
      log_->write("Failed to call StarBurn_CdvdBurnerGrabber_CreateEx(....) in drive " +
                  disc_.driveText + " " + identity.kernelName);
      failure = "Not blank";
      return false;
    }
    const int discClass = discClassCode(disc_);
    if (job_.discClass >= 3 && job_.discClass <= 5 && discClass != job_.discClass) {
      trace("Disc is NOT " + job_.discText);
      failure = "Disc";
      return false;
    }
    if (!disc_.blank) {
      trace("Disc is NOT empty");
      failure = "Not blank";
      return false;
    }
    trace("Disc is empty");
    reporter_->setAction("Preparing");
    burn::Result opened;
    device_ = library_->createDevice(
        identity.kernelName,
        [this](int event, std::uint64_t total, std::uint64_t done) { onEvent(event, total, done); },
        &opened);
    if (!device_) return fail(failure, "System", opened);
    if (auto r = device_->lock(); !r) return fail(failure, "System", r);
    if (job_.fileSystem != trimbel::kUdf) {
      burn::DeviceInformation info;
      device_->deviceInformation(info);
      trace("l__ULONG__BufferSizeInUCHARs = " + std::to_string(info.bufferSize));
      burn::WriteModes modes;
      burn::MediaFormats formats;
      if (auto r = device_->supportedWriteModes(modes); !r) return fail(failure, "Disc", r);
      if (auto r = device_->supportedMediaFormats(formats); !r) return fail(failure, "Disc", r);
    }
    if (auto r = device_->testUnitReady(); !r) return fail(failure, "System", r);
    bool enabled = false, supported = false;
    if (auto r = device_->bufferUnderrunProtection(enabled, supported); !r) {
      return fail(failure, "System", r);
    }
    if (supported) {
      if (auto r = device_->setBufferUnderrunProtection(true); !r)
        return fail(failure, "System", r);
    }
    if (auto r = device_->setSpeeds(burn::kMaxSpeed, writeSpeed(line_.speed, disc_)); !r) {
      return fail(failure, "System", r);
    }
    burn::Speeds speeds;
    device_->speeds(speeds);
    if (auto r = device_->trackInformation(burn::kInvisibleTrack, disc_.track); !r) {
      return fail(failure, "Disc", r);
    }
    if (auto r = device_->discInformation(disc_.disc); !r) return fail(failure, "Disc", r);
    if (auto r = device_->sendOpc(); !r) return fail(failure, "System", r);
    reporter_->setAction(testWrite_ ? "Emulating" : "Burning");
    return true;
  }

  bool fail(std::string& failure, const char* cls, const burn::Result& r) {
    trace("Cann't PrepareBurnTheDisc");
    log_->write("Cann't PrepareBurnTheDisc: " + r.message());
    failure = cls;
    releaseDevice();
    return false;
  }

  void releaseDevice() {
    if (device_) device_->release();
    device_.reset();
  }

  // Writes the tree; true when written (and verified when asked).
  bool burnTree(trimbel::FileTree& tree, std::string& failure) {
    trace("1.1.0.1 StarBurn_CdvdBurnerGrabber_TrackAtOnceFromTree() UDF\n");
    trimbel::ImageStream stream(*tree.image);
    std::uint64_t free = 0;
    if (device_->discFreeSpace(free) && tree.image->size() > free) {
      trace("-------- ERROR ----------");
      log_->write("The job's " + std::to_string(tree.image->size()) +
                  " bytes do not fit the disc's " + std::to_string(free) + " free bytes");
      failure = "Disc";
      releaseDevice();
      return false;
    }
    burn::Result written = device_->trackAtOnceFromTree(stream, testWrite_);
    if (written && !testWrite_) written = device_->closeSession();
    trace(" ExceptionNumber Error Code: " + std::to_string(static_cast<int>(written.status())));
    if (!written) {
      trace("-------- ERROR ----------");
      log_->write("The write failed: " + written.message());
      failure = written.status() == burn::Status::ReadFailed ? "Source" : "Disc";
      releaseDevice();
      return false;
    }
    if (testWrite_) {
      releaseDevice();
      return true;
    }
    if (job_.verify) {
      reporter_->setAction("Verifying");
      reporter_->send("Start", "");
      lastReadPercent_ = -1;
      if (auto r = device_->verifyTree(stream); !r) {
        trace("-------- ERROR ----------");
        log_->write("The verify failed: " + r.message());
        failure = r.status() == burn::Status::ReadFailed ? "Source" : "Disc";
        releaseDevice();
        return false;
      }
    }
    releaseDevice();
    return true;
  }

  int burnJob() {
    testWrite_ = job_.testWrite;
    std::string failure;
    if (!prepare(failure)) return finish(false, failure);
    trimbel::FileTree tree;
    if (!buildTree(tree)) {
      releaseDevice();
      return finish(false, "Source");
    }
    bool ok = burnTree(tree, failure);
    deleteLibraryLog_ = ok;
    if (ok && job_.testWrite && job_.realWrite) {
      // The test pass succeeded: prepare, build and burn again for real.
      testWrite_ = false;
      tree = {};
      if (!prepare(failure)) return finish(false, failure);
      if (!buildTree(tree)) {
        releaseDevice();
        return finish(false, "Source");
      }
      ok = burnTree(tree, failure);
      deleteLibraryLog_ = ok;
    }
    return finish(ok, ok ? "100" : failure);
  }

  std::vector<std::string> args_;
  fs::path logFolder_;
  fs::path libraryLog_;
  std::unique_ptr<suite::DayLog> log_;
  tools::ToolCommandLine line_;
  std::unique_ptr<tools::Reporter> reporter_;
  std::unique_ptr<burn::Library> library_;
  std::unique_ptr<burn::Device> device_;
  trimbel::DataJob job_;
  tools::DiscRecord disc_;
  int item_ = 1;
  int lastReadPercent_ = -1;
  bool testWrite_ = false;
  bool deleteLibraryLog_ = true;
};

}  // namespace

int main(int argc, char** argv) {
  DataBurner burner(std::vector<std::string>(argv + 1, argv + argc));
  return burner.run();
}
