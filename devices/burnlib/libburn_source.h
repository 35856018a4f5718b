// Image data handed to libburn as a track source: libburn's writer thread
// reads the ImageSource sector by sector; a read failure stops the write and
// is kept, so the write reports what failed on the source side.
#pragma once

#include <sys/types.h>

#include "devices/burnlib/burn.h"

namespace burn {

struct burn_source;

class LibburnTrackSource {
 public:
  explicit LibburnTrackSource(ImageSource& image);
  ~LibburnTrackSource();
  LibburnTrackSource(const LibburnTrackSource&) = delete;
  LibburnTrackSource& operator=(const LibburnTrackSource&) = delete;

  // The source for burn_track_set_source(); this object must outlive every
  // libburn object that holds it (the track, its session and disc).
  burn_source* source() { return source_; }
  // The source's failure, when a read failed.
  const Result& failure() const { return failure_; }

 private:
  static int readData(burn_source* source, unsigned char* buffer, int size);
  static off_t sizeOf(burn_source* source);
  static int resize(burn_source* source, off_t size);
  static void release(burn_source* source);

  ImageSource& image_;
  Result failure_;
  off_t size_ = 0;
  burn_source* source_ = nullptr;
};

}  // namespace burn
