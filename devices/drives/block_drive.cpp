// Optical drives that are Linux block devices (/dev/sr0 ...), through the
// CD-ROM ioctls. The device is always opened with O_NONBLOCK: a plain open
// of a CD-ROM device closes an open tray, and a status query must never move
// the tray.
#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "devices/drives/backends.h"

namespace drives::detail {
namespace {

class Device {
 public:
  explicit Device(const std::string& path)
      : fd_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {}
  ~Device() {
    if (fd_ >= 0) ::close(fd_);
  }
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;
  bool valid() const { return fd_ >= 0; }
  int fd() const { return fd_; }

 private:
  int fd_;
};

void setError(std::string* error, const std::string& what) {
  if (error) *error = what + ": " + std::strerror(errno);
}

}  // namespace

MediaState blockMediaState(const std::string& device) {
  Device dev(device);
  if (!dev.valid()) return MediaState::NoDevice;
  const int status = ::ioctl(dev.fd(), CDROM_DRIVE_STATUS, CDSL_CURRENT);
  switch (status) {
    case CDS_DISC_OK:
      return MediaState::DiscPresent;
    case CDS_TRAY_OPEN:
      return MediaState::TrayOpen;
    case CDS_NO_DISC:
    case CDS_DRIVE_NOT_READY:
    case CDS_NO_INFO:
      return MediaState::NoDisc;
    default:
      return MediaState::NoDevice;  // not a CD-ROM device, or the query failed
  }
}

EjectResult blockEject(const std::string& device, std::string* error) {
  Device dev(device);
  if (!dev.valid()) {
    setError(error, "cannot open " + device);
    return EjectResult::Failed;
  }
  if (::ioctl(dev.fd(), CDROM_DRIVE_STATUS, CDSL_CURRENT) == CDS_TRAY_OPEN) {
    return EjectResult::AlreadyOpen;
  }
  if (::ioctl(dev.fd(), CDROMEJECT, 0) != 0) {
    setError(error, "cannot eject " + device);
    return EjectResult::Failed;
  }
  return EjectResult::Moved;
}

bool blockClose(const std::string& device, std::string* error) {
  Device dev(device);
  if (!dev.valid()) {
    setError(error, "cannot open " + device);
    return false;
  }
  if (::ioctl(dev.fd(), CDROMCLOSETRAY, 0) != 0) {
    setError(error, "cannot close the tray of " + device);
    return false;
  }
  return true;
}

std::optional<std::string> isoVolumeLabel(int fd) {
  // The ISO 9660 primary volume descriptor: sector 16, type 1, "CD001",
  // volume identifier in bytes 40..71, padded with blanks.
  unsigned char sector[2048];
  const ssize_t n = ::pread(fd, sector, sizeof sector, 16 * 2048);
  if (n != static_cast<ssize_t>(sizeof sector)) return std::nullopt;
  if (sector[0] != 1 || std::memcmp(sector + 1, "CD001", 5) != 0) return std::string();
  std::string label;
  for (int i = 40; i < 72; ++i) label.push_back(static_cast<char>(sector[i]));
  while (!label.empty() && (label.back() == ' ' || label.back() == '\0')) label.pop_back();
  return label;
}

std::optional<std::string> blockVolumeLabel(const std::string& device) {
  if (blockMediaState(device) != MediaState::DiscPresent) return std::nullopt;
  Device dev(device);
  if (!dev.valid()) return std::nullopt;
  return isoVolumeLabel(dev.fd());
}

}  // namespace drives::detail
