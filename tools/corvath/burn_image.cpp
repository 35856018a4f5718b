// The image burner's burn; see burn_image.h.
#include "tools/corvath/burn_image.h"

#include <cstdio>
#include <memory>

#include "tools/corvath/mdf_track.h"

namespace corvath {
namespace {

// Carries one image through one drive: run() opens and locks the device, applies the settings,
// then takes the track-at-once path for a plain image or the session path for a descriptor. The
// first deciding step that fails goes through failed(), which logs and prints the reason and gives
// the device up, so no later step runs on it. The job and the context are held by reference and
// must outlive the object.
class ImageBurn {
 public:
  ImageBurn(const ImageWriteJob& job, BurnContext& context) : job_(job), c_(context) {}

  bool run() {
    burn::Result opened;
    device_ = c_.library.createDevice(job_.disc.deviceName, c_.events.callback(), &opened);
    if (!device_) return failed("the drive cannot be opened", opened);
    if (auto r = device_->lock(); !r) return failed("the drive cannot be locked", r);
    prepare();
    const bool ok = job_.image.descriptor ? writeSession() : writeTrackAtOnce();
    // A failed stage has already released the device and cleared the pointer, so this releases it
    // only after success.
    if (device_) device_->release();
    return ok;
  }

 private:
  // Settings whose results do not decide the burn.
  void prepare() {
    device_->testUnitReady();
    bool enabled = false, supported = false;
    device_->bufferUnderrunProtection(enabled, supported);
    device_->setBufferUnderrunProtection(true);
    device_->setSpeeds(burn::kMaxSpeed, job_.writeSpeed);
    burn::Speeds speeds;
    device_->speeds(speeds);
    if (job_.image.descriptor) {
      burn::TrackInformation next;
      device_->trackInformation(burn::kInvisibleTrack, next);
    }
    if (job_.calibrate) device_->sendOpc();
  }

  void stage(const char* word, bool sendNow) {
    // The action is set first, so a record sent at once already carries the new word; without
    // sendNow it shows from the next record on.
    c_.reporter.setAction(word);
    c_.events.newStage();
    if (sendNow) c_.reporter.sendRecord();
  }

  bool writeTrackAtOnce() {
    const auto& path = job_.image.path;
    const ImageOptions& o = job_.options;
    if (o.testWrite) {
      stage("Emulating", false);
      if (auto r = device_->trackAtOnceFromFile(path, true); !r)
        return failed("the test write failed", r);
    }
    // "EMULATE" succeeds here, even together with "VERIFY": without a real write there is nothing
    // to verify or close.
    if (!o.realWrite) return true;
    stage("Burning", false);
    if (auto r = device_->trackAtOnceFromFile(path, false); !r)
      return failed("the write failed", r);
    // The verify runs before the session is closed, so a mismatch returns with the session still
    // open; writeSession closes first.
    if (o.verify) {
      stage("Verifying", false);
      if (auto r = device_->verifyFile(path); !r) return failed("the verify failed", r);
    }
    if (auto r = device_->closeSession(); !r) return failed("the session cannot be closed", r);
    return true;
  }

  // A media descriptor: its tracks for real (never a test write), one after
  // the other, and the session closed as a session-at-once write closes it.
  bool writeSession() {
    std::printf("Mode: MODE_SESSION_AT_ONCE\n");
    stage("Burning", true);
    const ImageFile& image = job_.image;
    for (const ImageFile::DataTrack& t : image.tracks) {
      MdfTrackSource source(image.dataFile, t.track, t.userDataOffset);
      // A failure part-way returns with the earlier tracks already written and the session not
      // closed.
      if (auto r = device_->trackAtOnceFromTree(source, false); !r)
        return failed("the write failed", r);
    }
    if (auto r = device_->closeSession(); !r) return failed("the session cannot be closed", r);
    if (!job_.options.verify) return true;
    stage("Verifying", true);
    // The verify covers the last track of the list, which must therefore hold at least one.
    const ImageFile::DataTrack& last = image.tracks.back();
    MdfTrackSource source(image.dataFile, last.track, last.userDataOffset);
    if (auto r = device_->verifyTree(source); !r) return failed("the verify failed", r);
    return true;
  }

  // Always returns false, so a failing step can report, clean up and return in one statement. The
  // device is null when the open itself failed.
  bool failed(const char* what, const burn::Result& r) {
    c_.log.write(std::string("BurnImage: ") + what + ": " + r.message());
    std::printf("%s: %s\n", what, r.message().c_str());
    if (device_) device_->release();
    device_.reset();
    return false;
  }

  const ImageWriteJob& job_;
  BurnContext& c_;
  std::unique_ptr<burn::Device> device_;
};

}  // namespace

bool burnImage(const ImageWriteJob& job, BurnContext& context) {
  return ImageBurn(job, context).run();
}

}  // namespace corvath
