// ImageSource as a libburn track source; see libburn_source.h.
#include "devices/burnlib/libburn_source.h"

#include <libburn/libburn.h>

#include <cstdlib>

namespace burn {

// Sets up the C callback table through which libburn reads the image. Its data pointer leads back
// to this object, so the static callbacks find their instance; without memory, source() returns
// null. The image's size is taken once, here.
LibburnTrackSource::LibburnTrackSource(ImageSource& image)
    : image_(image), size_(static_cast<off_t>(image.size())) {
  // libburn frees the structure itself (with free()) when its last
  // reference goes.
  source_ = static_cast<burn_source*>(std::calloc(1, sizeof(burn_source)));
  if (!source_) return;
  source_->refcount = 1;
  source_->version = 1;
  source_->read = nullptr;  // version 1: read_xt reads
  source_->read_xt = &LibburnTrackSource::readData;
  source_->get_size = &LibburnTrackSource::sizeOf;
  source_->set_size = &LibburnTrackSource::resize;
  source_->free_data = &LibburnTrackSource::release;
  source_->data = this;
}

LibburnTrackSource::~LibburnTrackSource() {
  // Gives back the reference counted at construction; libburn may still hold its own.
  if (source_) burn_source_free(source_);
}

// Keeps asking the image until the buffer is full or a read yields nothing, so a short total means
// the data ended. The callback can return only a number, so the Result behind a -1 is kept in
// failure_.
int LibburnTrackSource::readData(burn_source* source, unsigned char* buffer, int size) {
  auto* self = static_cast<LibburnTrackSource*>(source->data);
  std::size_t total = 0;
  while (total < static_cast<std::size_t>(size)) {
    std::size_t got = 0;
    Result r = self->image_.read(reinterpret_cast<char*>(buffer) + total,
                                 static_cast<std::size_t>(size) - total, got);
    if (!r) {
      self->failure_ = r;
      return -1;
    }
    if (got == 0) break;
    total += got;
  }
  return static_cast<int>(total);
}

off_t LibburnTrackSource::sizeOf(burn_source* source) {
  return static_cast<LibburnTrackSource*>(source->data)->size_;
}

int LibburnTrackSource::resize(burn_source* source, off_t size) {
  static_cast<LibburnTrackSource*>(source->data)->size_ = size;
  return 1;
}

void LibburnTrackSource::release(burn_source*) {}  // the data is the owning object

}  // namespace burn
