// Kelmset's polling of the robot library (see service_poll.h).
#include "robots/kelmset/service_poll.h"

#include "devices/robotlib/robotlib.h"
#include "platform/core/text.h"
#include "platform/core/timescale.h"

namespace kelmset {

// A '/' at the very end also gives an empty name: substr may start at the end of its text.
std::string serviceName(const std::string& commandLine) {
  const auto slash = commandLine.find('/');
  if (slash == std::string::npos) return {};
  return std::string(plat::cutUtf8(std::string_view(commandLine).substr(slash + 1), 127));
}

std::string firstCaption(const std::string& name) {
  return "ZService : " + name.substr(0, name.find('\\'));
}

ServicePoll::ServicePoll(std::string name, QObject* parent)
    : QObject(parent), name_(std::move(name)) {
  // Single shot: Timer2Timer starts it again once its three questions are answered, so a slow
  // library delays the next round instead of letting rounds pile up.
  timer2_.setSingleShot(true);
  timer2_.setInterval(plat::scaled(1000));
  connect(&timer2_, &QTimer::timeout, this, &ServicePoll::Timer2Timer);
}

void ServicePoll::start() {
  emit captionChanged(QString::fromStdString(firstCaption(name_)));
  // The library gets the whole name, though the caption stops at the '\': "Calibrate\Arm" shows as
  // "ZService : Calibrate" but is sent as "ZR_INIT /Calibrate\Arm".
  const std::string init = "ZR_INIT /" + name_;
  char reply[256] = {};
  ZR_Robots_IoControl(0, ZR_IOCTL_SERVICE, init.c_str(), static_cast<int>(init.size()), reply,
                      sizeof reply);
  timer2_.start();
}

std::string ServicePoll::ask(const std::string& text) {
  char reply[64] = {};
  ZR_Robots_IoControl(0, ZR_IOCTL_SERVICE, text.c_str(), static_cast<int>(text.size()), reply,
                      sizeof reply);
  return plat::fieldText(reply);
}

void ServicePoll::Timer2Timer() {
  emit captionChanged(QString::fromStdString("ZService : " + ask("ZR_GET_RBMODEL")));
  emit commandChanged(QString::fromStdString(ask("ZR_GET_CMD")));
  const std::string status = ask("ZR_GET_CMD_STATUS");
  emit statusChanged(QString::fromStdString(status));
  // Polling goes on after this, so hideRequested comes again in each round that still reads ready.
  if (status == "ZR_CMD_READY") emit hideRequested();
  timer2_.start();
}

}  // namespace kelmset
