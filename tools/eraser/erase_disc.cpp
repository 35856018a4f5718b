// The erase of one disc; see erase_disc.h.
#include "tools/eraser/erase_disc.h"

#include <cstdio>

#include "tools/eraser/erase_estimate.h"

namespace eraser {

// Runs on the caller's thread and blocks until the disc is blanked. Once the lock is taken, every
// way out has to call release(); the two earlier failures have nothing to release.
bool eraseDisc(burn::Library& library, const EraseJob& job, EraseProgress& progress,
               suite::DayLog& log) {
  burn::Result result;
  // The erase reports no events of its own: its progress is estimated.
  auto device = library.createDevice(job.disc.deviceName, {}, &result);
  if (!device) {
    log.write("[EraseDisc] Pyrith_Drive_CreateEx(...) failed: " + result.message());
    return false;
  }
  if (auto r = device->lock(); !r) {
    log.write("[EraseDisc] Pyrith_Drive_Lock(...) failed: " + r.message());
    return false;
  }
  log.write("[EraseDisc] Pyrith_Drive_Lock(...) passed");
  std::printf("Drive %s locked\n", job.disc.driveText.c_str());
  burn::DeviceInformation info;
  device->deviceInformation(info);
  if (auto r = device->testUnitReady(); !r) {
    device->release();
    log.write("[EraseDisc] Pyrith_Drive_TestUnitReady(...) failed: " + r.message());
    return false;
  }
  // The maximum is requested before the speeds are read back, so the estimate rests on the speed
  // the drive settled on.
  device->setSpeeds(burn::kMaxSpeed, burn::kMaxSpeed);
  burn::Speeds speeds;
  device->speeds(speeds);
  std::printf("Current read speed %lu KBps (%lu maximum)\n",
              static_cast<unsigned long>(speeds.readCurrent),
              static_cast<unsigned long>(speeds.readMax));
  std::printf("Current write speed %lu KBps (%lu maximum)\n",
              static_cast<unsigned long>(speeds.writeCurrent),
              static_cast<unsigned long>(speeds.writeMax));
  burn::DiscInformation discInfo;
  device->discInformation(discInfo);
  device->insertedDiscType();
  // Published just before the blocking call, so the progress thread can send "Start" meanwhile;
  // after an earlier failure it sends nothing. A quick erase of a DVD+RW at 5540 KB/s gives 716800
  // / 5540 = 129 seconds, one step every 1290 ms before scaling.
  progress.publishEstimate(eraseEstimateSeconds(job.disc, job.fullErase, speeds.writeCurrent));
  // The library's flag asks for a quick blank, hence the negation.
  const burn::Result blanked = device->blank(!job.fullErase);
  if (!blanked)
    log.write("[EraseDisc] Pyrith_Drive_Blank(...) failed: " + blanked.message());
  device->release();
  std::printf("Pyrith_Drive_Release(......);\n");
  return blanked.ok();
}

}  // namespace eraser
