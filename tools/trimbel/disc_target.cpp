// The data burner's disc target (see disc_target.h).
#include "tools/trimbel/disc_target.h"

#include "platform/core/text.h"
#include "suite/disc_capacity.h"
#include "tools/common/disc_probe.h"

namespace trimbel {
namespace {

// The data burner's class code of the disc in the drive.
int discClassCode(const tools::DiscRecord& disc) {
  // Every DVD gives 1, so the job code 2 for "DVD DL" is never returned here. Only BD discs are
  // told apart by size.
  switch (tools::discClassOf(disc.discType)) {
    case tools::DiscClass::CD:
      return 0;
    case tools::DiscClass::DVD:
      return 1;
    case tools::DiscClass::BD: {
      const std::uint64_t total = disc.usedSpace + disc.freeSpace;
      // Used plus free space is the disc's size, whether blank or written. A BD of 25'025'314'816
      // bytes gives 3, one of 50 GB gives 4 and one of 100 GB gives 5.
      return total <= 35'000'000'000ull ? 3 : total <= 75'000'000'000ull ? 4 : 5;
    }
    case tools::DiscClass::None:
      break;
  }
  // Types 10 to 12 have no class of their own in discClassOf but count as CD here. Any other type
  // gives 255, which matches no BD job.
  return (disc.discType >= 10 && disc.discType <= 12) ? 0 : 255;
}

// The burn of one disc: the device object and the state of its passes.
class DiscBurner {
 public:
  explicit DiscBurner(BurnerRun& run) : run_(run) {}

  // Runs one pass, or two when the job asks for a test and a real write. A job with only a test
  // write ends with "100" after the emulation, with nothing burned.
  Outcome burn() {
    testWrite_ = run_.job.testWrite;
    std::string failure;
    if (!pass(failure)) return {false, failure};
    if (run_.job.testWrite && run_.job.realWrite) {
      // The test pass succeeded: prepare, build and burn again for real,
      // with the progress of the new pass counted from 0.
      testWrite_ = false;
      run_.reporter.resetProgress();
      if (!pass(failure)) return {false, failure};
    }
    return {true, "100"};
  }

 private:
  // One pass: the checks, the tree and the write; the failure class on
  // false.
  bool pass(std::string& failure) {
    // On failure prepare has already released any device it opened. On success it leaves the
    // device locked, so each way out from here on must release it.
    if (!prepare(failure)) return false;
    FileTree tree;
    // The test pass of a test-then-real job builds the tree again after it.
    if (!buildTree(run_, tree, !(testWrite_ && run_.job.realWrite))) {
      releaseDevice();
      failure = "Source";
      return false;
    }
    return burnTree(tree, failure);
  }

  // The library calls this during writing and verifying. A total of 0 gives 0 percent instead of a
  // division by zero; 512 of 2048 gives 25.
  void onEvent(int event, std::uint64_t total, std::uint64_t done) {
    const int percent = total ? static_cast<int>(done * 100 / total) : 0;
    switch (event) {
      case burn::kEventReadProgress:
        // Sends a record only when the whole percent changes, so many small reads do not flood the
        // caller.
        if (percent != lastReadPercent_) {
          lastReadPercent_ = percent;
          run_.reporter.send("Progress", std::to_string(percent));
        }
        break;
      case burn::kEventWriteProgress:
        run_.reporter.setPercent(percent);
        break;
      // Both events send the same "Start" record.
      case burn::kEventCacheFull:
      case burn::kEventWriteBegin:
        run_.reporter.send("Start", "");
        break;
      case burn::kEventWriteEnd:
        run_.reporter.send("Progress", "100");
        break;
      default:
        break;
    }
  }

  // The probe and the checks before writing; the failure class on false.
  bool prepare(std::string& failure) {
    // Takes the first character as the drive letter, so the target must have the form
    // isDriveTarget accepts.
    const char letter = plat::upperAscii(run_.line.target[0]);
    // The second pass probes the drive afresh, so nothing from the first may remain.
    disc_ = {};
    disc_.driveText = std::string(1, letter) + ":";
    run_.trace(disc_.driveText);
    const auto identity = burn::identifyDrive(letter);
    if (!identity.optical) {
      run_.log.write("The target " + disc_.driveText + " is not a CD/DVD drive");
      failure = "Target";
      return false;
    }
    if (!tools::getTestrel(run_.library, disc_)) {
      const std::string text =
          "Failed to initialise drive " + disc_.driveText.substr(0, 1) + ": " + identity.kernelName;
      run_.reporter.sendText(text);
      run_.log.write("Failed to call Pyrith_Drive_CreateEx(....) in drive " + disc_.driveText +
                     " " + identity.kernelName);
      failure = "Not blank";
      return false;
    }
    const int discClass = discClassCode(disc_);
    // Only BD jobs (3 to 5) are held to their class. A "BD" job (3) with a 50 GB disc (4) ends
    // with "Disc", while a CD or DVD job goes on with whatever blank disc is in the drive.
    if (run_.job.discClass >= 3 && run_.job.discClass <= 5 && discClass != run_.job.discClass) {
      run_.trace("Disc is NOT " + run_.job.discText);
      failure = "Disc";
      return false;
    }
    if (!disc_.blank) {
      run_.trace("Disc is NOT empty");
      failure = "Not blank";
      return false;
    }
    run_.trace("Disc is empty");
    run_.reporter.setAction("Preparing");
    burn::Result opened;
    // The callback holds `this`, so this object must outlive the device's use of it.
    device_ = run_.library.createDevice(
        identity.kernelName,
        [this](int event, std::uint64_t total, std::uint64_t done) { onEvent(event, total, done); },
        &opened);
    // From here on failures go through fail(), which also releases the device.
    if (!device_) return fail(failure, "System", opened);
    if (auto r = device_->lock(); !r) return fail(failure, "System", r);
    if (run_.job.fileSystem != trimbel::kUdf) {
      burn::DeviceInformation info;
      device_->deviceInformation(info);
      run_.trace("l__ULONG__BufferSizeInUCHARs = " + std::to_string(info.bufferSize));
      burn::WriteModes modes;
      burn::MediaFormats formats;
      // The answers are not used further, but a drive that cannot give them ends an ISO or Joliet
      // job with "Disc". UDF jobs skip the queries.
      if (auto r = device_->supportedWriteModes(modes); !r) return fail(failure, "Disc", r);
      if (auto r = device_->supportedMediaFormats(formats); !r) return fail(failure, "Disc", r);
    }
    if (auto r = device_->testUnitReady(); !r) return fail(failure, "System", r);
    bool enabled = false, supported = false;
    if (auto r = device_->bufferUnderrunProtection(enabled, supported); !r) {
      return fail(failure, "System", r);
    }
    // A drive without this protection is no error: the burn goes on without it.
    if (supported) {
      if (auto r = device_->setBufferUnderrunProtection(true); !r)
        return fail(failure, "System", r);
    }
    // The speed comes from the command line, fitted to the disc's class; the job's own speed is
    // not used.
    if (auto r = device_->setSpeeds(
            burn::kMaxSpeed,
            tools::writeSpeedFor(run_.line.speed, tools::discClassOf(disc_.discType)));
        !r) {
      return fail(failure, "System", r);
    }
    burn::Speeds speeds;
    device_->speeds(speeds);
    if (auto r = device_->trackInformation(burn::kInvisibleTrack, disc_.track); !r) {
      return fail(failure, "Disc", r);
    }
    if (auto r = device_->discInformation(disc_.disc); !r) return fail(failure, "Disc", r);
    if (auto r = device_->sendOpc(); !r) return fail(failure, "System", r);
    // Set before the tree is built, so the time spent building also shows under this action.
    run_.reporter.setAction(testWrite_ ? "Emulating" : "Burning");
    return true;
  }

  // A write or verify that failed on a source file is the source's fault
  // (naming the file); any other failure is the disc's.
  static std::string failureClass(const burn::Result& r, const trimbel::ImageStream& stream) {
    // The stream knows which source failed. If it names none, the info is just "Source".
    if (r.status() != burn::Status::ReadFailed) return "Disc";
    return sourceFailure(stream.failedSource()).info;
  }

  bool fail(std::string& failure, const char* cls, const burn::Result& r) {
    run_.trace("Cann't PrepareBurnTheDisc");
    run_.log.write("Cann't PrepareBurnTheDisc: " + r.message());
    failure = cls;
    releaseDevice();
    return false;
  }

  // Resetting the pointer makes a second call do nothing.
  void releaseDevice() {
    if (device_) device_->release();
    device_.reset();
  }

  // Writes the tree; true when written (and verified when asked).
  bool burnTree(trimbel::FileTree& tree, std::string& failure) {
    run_.trace("1.1.0.1 Pyrith_Drive_TrackAtOnceFromTree() UDF\n");
    trimbel::ImageStream stream(*tree.image);
    std::uint64_t free = 0;
    // The check counts only when the drive reports its free space. Otherwise the write goes ahead
    // and a TooSmall result is handled below. An image exactly as large as the free space passes.
    if (device_->discFreeSpace(free) && tree.image->size() > free) {
      run_.trace("-------- ERROR ----------");
      run_.log.write("The job's " + std::to_string(tree.image->size()) +
                     " bytes do not fit the disc's " + std::to_string(free) + " free bytes");
      // Said so, apart from other disc failures: no disc of this kind takes it.
      failure = suite::doesNotFitInfo(tree.image->size(), free);
      releaseDevice();
      return false;
    }
    burn::Result written = device_->trackAtOnceFromTree(stream, testWrite_);
    // Only a real write that succeeded closes the session. The result replaces the write's, so a
    // failed close is reported like a failed write.
    if (written && !testWrite_) written = device_->closeSession();
    run_.trace(" ExceptionNumber Error Code: " +
               std::to_string(static_cast<int>(written.status())));
    if (!written) {
      run_.trace("-------- ERROR ----------");
      run_.log.write("The write failed: " + written.message());
      failure = written.status() == burn::Status::TooSmall
                    ? suite::doesNotFitInfo(tree.image->size(), free)
                    : failureClass(written, stream);
      releaseDevice();
      return false;
    }
    // An emulated write leaves nothing on the disc to verify.
    if (testWrite_) {
      releaseDevice();
      return true;
    }
    if (run_.job.verify) {
      run_.reporter.setAction("Verifying");
      run_.reporter.send("Start", "");
      // Back to -1, which no percent equals, so the verify's first 0 is sent.
      lastReadPercent_ = -1;
      if (auto r = device_->verifyTree(stream); !r) {
        run_.trace("-------- ERROR ----------");
        run_.log.write("The verify failed: " + r.message());
        failure = failureClass(r, stream);
        releaseDevice();
        return false;
      }
    }
    releaseDevice();
    return true;
  }

  BurnerRun& run_;
  std::unique_ptr<burn::Device> device_;
  tools::DiscRecord disc_;
  int lastReadPercent_ = -1;
  // Whether the current pass is the emulated one; the job's own testWrite stays set through both
  // passes.
  bool testWrite_ = false;
};

}  // namespace

// The temporary lives until burn() has returned, which covers all use of the callback that holds
// its address.
Outcome burnDiscTarget(BurnerRun& run) { return DiscBurner(run).burn(); }

}  // namespace trimbel
