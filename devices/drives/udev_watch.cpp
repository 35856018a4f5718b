// udev monitor for the whole-disk devices of the "block" subsystem (an
// optical drive is one; a disc inserted or taken out comes as its "change"
// event), read through a socket notifier on the owner's event loop.
#include "devices/drives/udev_watch.h"

#include <libudev.h>

namespace drives {

UdevWatch::UdevWatch(std::function<void(const std::string&)> onChange)
    : onChange_(std::move(onChange)) {
  udev_ = udev_new();
  if (udev_ == nullptr) return;
  monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
  if (monitor_ == nullptr) return;
  if (udev_monitor_filter_add_match_subsystem_devtype(monitor_, "block", "disk") < 0 ||
      udev_monitor_enable_receiving(monitor_) < 0) {
    return;
  }
  const int fd = udev_monitor_get_fd(monitor_);
  if (fd < 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { receive(); });
}

UdevWatch::~UdevWatch() {
  notifier_.reset();
  if (monitor_) udev_monitor_unref(monitor_);
  if (udev_) udev_unref(udev_);
}

void UdevWatch::receive() {
  udev_device* device = udev_monitor_receive_device(monitor_);
  if (device == nullptr) return;
  const char* node = udev_device_get_devnode(device);
  const std::string devnode = node ? node : "";
  udev_device_unref(device);
  if (!devnode.empty() && onChange_) onChange_(devnode);
}

}  // namespace drives
