// The frame's widget-free whole (see frame.h).
#include "frame/frame.h"

#include <ctime>

#include "devices/drives/media_events.h"
#include "frame/host.h"
#include "platform/core/files.h"
#include "platform/core/text.h"
#include "platform/core/timescale.h"
#include "platform/mailbox/notify_message.h"
#include "suite/suite_folders.h"

namespace frame {

Frame::Frame(FrameHost& host, const suite::AppInfo& app, QObject* parent)
    : QObject(parent),
      router(host),
      autoloaders(host),
      driveWatch(host, autoloaders),
      trayWatch(host),
      host_(host),
      app_(app) {
  tmrHarnelClosed.setSingleShot(true);
  tmrHarnelClosed.setInterval(plat::scaledMs(5));
  connect(&router, &MessageRouter::terminateReceived, &tmrHarnelClosed,
          qOverload<>(&QTimer::start));
  connect(&tmrHarnelClosed, &QTimer::timeout, this, [this] { host_.Close(); });
}

Frame::~Frame() = default;

bool Frame::FormCreate(std::string* error) {
  plat::mailbox::ClaimError claimError;
  auto claim = claimCaption(app_.caption, app_.numberedCaption, &claimError);
  if (!claim) {
    if (error) *error = claimError.message;
    return false;
  }
  router.start(std::move(*claim));
  const CaptionParts parts = captionParts(router.caption());
  szMailboxTitleTail = parts.tail;
  szMailboxTitleUnderscored = parts.underscored;

  paths = readToolPaths(plat::programFolder());
  tempFolder = suite::makeTempFolder();
  autoloaders.setCaption(router.caption());
  autoloaders.setRobotsManager(paths.harnel);
  driveWatch.quellanPath = paths.quellan;
  mediaEvents_ = std::make_unique<drives::MediaEvents>();
  connect(mediaEvents_.get(), &drives::MediaEvents::deviceChange, &driveWatch,
          [this](quint32 event, quint32 mask) { driveWatch.OnDeviceChange(event, mask); });
  // The data-to-image program drives no robot: no "Check" at creation.
  if (std::string_view(app_.program) != "Nollis") autoloaders.tmrCheckRobot.start();
  return true;
}

std::string Frame::AppendLogLine(std::string_view text) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%d-%02d-%02d %02d:%02d:%02d ", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  const plat::NotifyMessage record = plat::makeLogInfo("Kestrin", host_.caption(), text);
  router.relay(plat::COPYDATA_NOTIFY, plat::packNotify(record));
  return stamp + std::string(text);
}

}  // namespace frame
