// Block-device change notices from udev (a disc inserted or taken out of a
// real drive), delivered on the thread that owns the watch. Internal to the
// drives library.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>
#include <string>

struct udev;
struct udev_monitor;

namespace drives {

class UdevWatch {
 public:
  // Calls `onChange(devnode)` for every block-device event; inactive (and
  // harmless) when udev is not reachable.
  explicit UdevWatch(std::function<void(const std::string&)> onChange);
  ~UdevWatch();
  UdevWatch(const UdevWatch&) = delete;
  UdevWatch& operator=(const UdevWatch&) = delete;
  bool active() const { return notifier_ != nullptr; }

 private:
  void receive();
  std::function<void(const std::string&)> onChange_;
  udev* udev_ = nullptr;
  udev_monitor* monitor_ = nullptr;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace drives
