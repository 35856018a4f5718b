// The DVD-Video burner's burn of one disc: the library lays out the
// DVD-Video image of the content folder, the device object is opened and
// prepared (track-at-once needed, unit ready, buffer-underrun protection,
// the speed asked, power calibration), the image is written track-at-once and the
// session closed, with "Progress" "100" and the "Close Session" records on
// the way. A test write comes first and a verify last when the job asks.
// Every failure leaves its class in the record's info ("Source", "System",
// "Drive", "Disc").
#pragma once

#include <string>

#include "devices/burnlib/burn.h"
#include "tools/common/burn_events.h"
#include "tools/common/disc_probe.h"
#include "tools/common/reporter.h"
#include "tools/lumerra/video_job.h"

namespace lumerra {

struct VideoBurn {
  const VideoJob& job;
  const tools::DiscRecord& disc;
  burn::Library& library;
  tools::Reporter& reporter;
  tools::BurnEventRelay& events;
  std::string action;  // the action value, the stage of a plain write
  std::string speed;   // the speed label of the command line
};

// True when the disc was written (and verified when asked); otherwise
// `failure` holds the class.
bool burnDvdVideo(const VideoBurn& burn, std::string& failure);

}  // namespace lumerra
