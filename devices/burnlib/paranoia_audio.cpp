// Audio sectors through libcdio-paranoia; see paranoia_audio.h.
#include "devices/burnlib/paranoia_audio.h"

#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>

#include <cstring>

namespace burn {

// Owns both library handles, including those of a constructor that stopped halfway. The paranoia
// reader works through the drive, so it has to be freed before the drive is closed.
struct ParanoiaAudio::Handles {
  cdrom_drive_t* drive = nullptr;
  cdrom_paranoia_t* paranoia = nullptr;
  ~Handles() {
    if (paranoia) cdio_paranoia_free(paranoia);
    if (drive) cdio_cddap_close(drive);
  }
};

ParanoiaAudio::ParanoiaAudio(const std::string& device)
    : handles_(std::make_unique<Handles>()), device_(device) {
  char* message = nullptr;
  handles_->drive = cdio_cddap_identify(device.c_str(), CDDA_MESSAGE_FORGETIT, &message);
  if (!handles_->drive || cdio_cddap_open(handles_->drive) != 0) {
    failure_ = "no audio CD can be read in " + device;
    return;
  }
  handles_->paranoia = cdio_paranoia_init(handles_->drive);
  if (!handles_->paranoia) {
    failure_ = "the audio reader cannot start on " + device;
    return;
  }
  // Full checking with the never-skip bit taken out, so that an unreadable sector is given up
  // instead of being retried forever.
  cdio_paranoia_modeset(handles_->paranoia, PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP);
}

ParanoiaAudio::~ParanoiaAudio() = default;

// Seeks once, then takes the sectors in sequence. After a failure the sectors before the bad one
// are already in `out`.
Result ParanoiaAudio::read(std::uint32_t lba, std::uint32_t count, char* out) {
  if (!failure_.empty()) return {Status::ReadFailed, failure_};
  cdio_paranoia_seek(handles_->paranoia, static_cast<int32_t>(lba), SEEK_SET);
  for (std::uint32_t n = 0; n < count; ++n) {
    const int16_t* sector = cdio_paranoia_read_limited(handles_->paranoia, nullptr, 20);
    if (!sector)
      return {Status::ReadFailed,
              "audio sector " + std::to_string(lba + n) + " cannot be read in " + device_};
    // The returned sector lies in the reader's own buffer, which the next read may reuse, so it is
    // copied at once.
    std::memcpy(out + std::size_t{n} * CDIO_CD_FRAMESIZE_RAW, sector, CDIO_CD_FRAMESIZE_RAW);
  }
  return {};
}

}  // namespace burn
