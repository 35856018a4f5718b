// The image burner's burn of one disc: the device object is opened and
// prepared (buffer-underrun protection, speeds, power calibration), then an
// ISO-type image is written track-at-once (a test write, the real write, a
// verify and the closing of the session, each as the options ask), or the
// data tracks of a media descriptor are written for real as one closed
// session and verified when asked. Each stage names itself in the record's
// action ("Emulating", "Burning", "Verifying").
#pragma once

#include <cstdint>

#include "devices/burnlib/burn.h"
#include "suite/day_log.h"
#include "tools/common/burn_events.h"
#include "tools/common/disc_probe.h"
#include "tools/common/reporter.h"
#include "tools/corvath/image_file.h"
#include "tools/corvath/image_options.h"

namespace corvath {

// What one burn needs: the write speed, the disc found, the image.
struct ImageWriteJob {
  std::uint32_t writeSpeed = burn::kMaxSpeed;
  tools::DiscRecord disc;
  bool calibrate = true;
  ImageFile image;
  ImageOptions options;
};

struct BurnContext {
  burn::Library& library;
  tools::Reporter& reporter;
  tools::BurnEventRelay& events;
  suite::DayLog& log;
};

// True when the image went onto the disc (and verified when asked).
bool burnImage(const ImageWriteJob& job, BurnContext& context);

}  // namespace corvath
