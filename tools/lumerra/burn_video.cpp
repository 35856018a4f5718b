// The DVD-Video burn; see burn_video.h.
#include "tools/lumerra/burn_video.h"

#include <cstdio>
#include <memory>
#include <thread>

#include "devices/burnlib/image/dvd_video.h"
#include "devices/burnlib/image_stream.h"
#include "platform/core/timescale.h"

namespace lumerra {
namespace {

// A write or verify that failed on its source (a file of the content that
// vanished or changed) is the source's fault, anything else the disc's.
const char* classOf(const burn::Result& r) {
  return r.status() == burn::Status::ReadFailed ? "Source" : "Disc";
}

// One object carries out one burn. run() lays out the image, opens the device, calls prepare() and
// then write(). A step that fails returns through fail(), and a finished write returns through
// done(), so both ways release the device before the caller gets its answer.
class DvdVideoBurn {
 public:
  explicit DvdVideoBurn(const VideoBurn& b) : b_(b) {}

  bool run(std::string& failure) {
    std::printf("BURN DVD to: %s\n", b_.disc.deviceName.c_str());
    // The layout comes before the device is opened, so a content folder that cannot be laid out
    // ends with "Source" while the drive is still untouched.
    if (auto r = burn::image::createDvdVideo(b_.job.params, &image_); !r)
      return fail(failure, "Source", r.message());
    burn::Result opened;
    device_ = b_.library.createDevice(b_.disc.deviceName, b_.events.callback(), &opened);
    if (!device_) return fail(failure, "System", opened.message());
    // prepare() has already set the failure class through fail(), so there is nothing to add here.
    if (!prepare(failure)) return false;
    burn::ImageStream stream(*image_);
    // The size is known from the laid-out image, so content that is too large is turned away
    // before calibration and writing. An image exactly as large as the free space passes.
    if (stream.size() > b_.disc.freeSpace)
      return fail(failure, "Disc", "the DVD-Video content does not fit the disc");
    if (!device_->sendOpc()) std::printf("Warning: power calibration failed\n");
    return write(stream, failure);
  }

 private:
  // Failed queries and a missing track-at-once mode end the burn here, while the two settings,
  // underrun protection and speeds, only print a warning when refused and let it go on.
  bool prepare(std::string& failure) {
    burn::DeviceInformation info;
    device_->deviceInformation(info);
    std::printf("%s %s %s\n", info.vendor.c_str(), info.product.c_str(), info.revision.c_str());
    burn::WriteModes modes;
    if (auto r = device_->supportedWriteModes(modes); !r)
      return fail(failure, "System", r.message());
    if (!modes.trackAtOnce) {
      std::printf("\n\nDVDVideoTrackAtOnceFromTreeEx:main(): Track-At-Once is unsupported!!!\n");
      return fail(failure, "Drive", "the drive cannot write track-at-once");
    }
    if (auto r = device_->testUnitReady(); !r) return fail(failure, "Drive", r.message());
    bool enabled = false, supported = false;
    if (auto r = device_->bufferUnderrunProtection(enabled, supported); !r)
      return fail(failure, "Drive", r.message());
    if (!device_->setBufferUnderrunProtection(true))
      std::printf("Warning: no underrun protection\n");
    if (!device_->setSpeeds(burn::kMaxSpeed, tools::writeSpeedFor(b_.speed, tools::DiscClass::DVD)))
      std::printf("Warning: speeds not set\n");
    burn::Speeds speeds;
    if (auto r = device_->speeds(speeds); !r) return fail(failure, "Drive", r.message());
    burn::TrackInformation next;
    if (auto r = device_->trackInformation(burn::kInvisibleTrack, next); !r)
      return fail(failure, "Drive", r.message());
    burn::DiscInformation disc;
    if (auto r = device_->discInformation(disc); !r) return fail(failure, "Disc", r.message());
    device_->insertedDiscType();
    std::printf("DVDVideoTrackAtOnceFromTreeEx:main(): Burning %llu UCHARs of DVD-Video image\n",
                static_cast<unsigned long long>(image_->size()));
    return true;
  }

  // The word set here becomes the action of the records that follow, so the last stage entered
  // also names the final one: a verified job ends as "Verifying OK:".
  void stage(const std::string& word) {
    b_.reporter.setAction(word);
    b_.events.newStage();
  }

  bool write(burn::ImageStream& stream, std::string& failure) {
    const VideoJob& job = b_.job;
    // A failed test write returns before the real one starts. With EMULATE, realWrite is false and
    // the job ends after the test write, without closing a session; with EMULATEBURN both flags
    // are true and the same stream is written again for real.
    if (job.testWrite) {
      stage("Emulating");
      if (auto r = device_->trackAtOnceFromTree(stream, true); !r)
        return fail(failure, classOf(r), r.message());
      if (!job.realWrite) return done();
    }
    // A plain job keeps the action value as its stage, as callers expect.
    stage(job.hasOptions() ? "Burning" : b_.action);
    if (auto r = device_->trackAtOnceFromTree(stream, false); !r)
      return fail(failure, classOf(r), r.message());
    b_.events.newStage();  // the written tree's "100" is the stage's last progress
    b_.reporter.send("Progress", "100");
    std::this_thread::sleep_for(plat::scaled(5));
    std::printf("DVDVideoTrackAtOnceFromTreeEx:main(): Closing session... ");
    b_.reporter.send("Close Session", "Begin");
    // Unlike the writes and the verify, a failed close is put to the disc whatever its status.
    if (auto r = device_->closeSession(); !r) return fail(failure, "Disc", r.message());
    b_.reporter.send("Close Session", "End");
    // The verify compares against the same stream once the session is closed, so the content
    // folder must stay unchanged until it ends.
    if (job.verify) {
      stage("Verifying");
      if (auto r = device_->verifyTree(stream); !r) return fail(failure, classOf(r), r.message());
    }
    return done();
  }

  bool done() {
    device_.reset();
    std::printf("\nDVDVideoTrackAtOnceFromTreeEx:main(): EXITing with success\n");
    return true;
  }

  // Returns false in every case so that callers can write "return fail(...)". Only the class
  // reaches the caller; the detailed reason goes to standard output. The device may not exist yet,
  // as when the layout fails, and resetting an empty pointer does nothing.
  bool fail(std::string& failure, const char* cls, const std::string& why) {
    std::printf("DVD-Video burn failed (%s): %s\n", cls, why.c_str());
    failure = cls;
    device_.reset();
    return false;
  }

  // Held by reference, so the caller's VideoBurn must outlive this object; burnDvdVideo() uses a
  // temporary that ends with its return statement.
  const VideoBurn& b_;
  // Declared before device_, so on destruction the device goes first and the image after it.
  std::unique_ptr<burn::image::Image> image_;
  std::unique_ptr<burn::Device> device_;
};

}  // namespace

bool burnDvdVideo(const VideoBurn& burn, std::string& failure) {
  return DvdVideoBurn(burn).run(failure);
}

}  // namespace lumerra
