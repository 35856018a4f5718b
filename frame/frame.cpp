// The frame's widget-free whole (see frame.h).
#include "frame/frame.h"

#include "devices/drives/drives.h"
#include "devices/drives/media_events.h"
#include "frame/system_drive.h"
#include "platform/core/files.h"
#include "platform/core/text.h"
#include "platform/core/timescale.h"
#include "platform/mailbox/notify_message.h"
#include "suite/day_log.h"
#include "suite/suite_folders.h"

namespace frame {

// Ties the mailbox router, the robot list and the drive and tray watches together and passes their
// news on as signals. The constructor only makes the connections; start() claims the caption,
// hands it to the router and then sets up what depends on it. Log lines go to the day log, to the
// listeners through the router and to the owner by signal.
Frame::Frame(const FrameQueries& owner, const suite::AppInfo& app, QObject* parent)
    : QObject(parent), driveWatch(autoloaders), trayWatch(owner), owner_(owner), app_(app) {
  // Single shot: a second "Terminate" record within the 5 ms restarts the wait, so both end in one
  // robotsManagerEnded.
  tmrHarnelClosed.setSingleShot(true);
  tmrHarnelClosed.setInterval(plat::scaledMs(5));
  connect(&router, &MessageRouter::terminateReceived, &tmrHarnelClosed,
          qOverload<>(&QTimer::start));
  connect(&tmrHarnelClosed, &QTimer::timeout, this, &Frame::robotsManagerEnded);
  connect(&driveWatch, &DriveWatch::discReady, this, &Frame::discReady);
  connect(&autoloaders, &AutoloaderList::checkFailed, this, [this](const QString& why) {
    userLog("The robots manager could not be started to look for the autoloaders (" +
            why.toStdString() + ")");
  });
  connect(&trayWatch, &TrayWatch::trayNotOpened, this, [this](char letter) {
    userLog(
        plat::format("The tray of drive %c: did not open after %d attempts; the robot "
                     "command that waits for it is not sent",
                     letter, kEjectAttempts));
  });
}

// AppendLogLine sends the text to the listeners before the signal goes out, so a slot on
// userLogLine must only show the line; logging it again would send it twice.
void Frame::userLog(const std::string& text) {
  suite::ProgramLog(text);
  emit userLogLine(QString::fromStdString(AppendLogLine(text)));
}

// Defined here because the header only forward-declares MediaEvents, and unique_ptr needs the
// complete type to delete it.
Frame::~Frame() = default;

bool Frame::start(std::string* error) {
  plat::mailbox::ClaimError claimError;
  auto claim = claimCaption(app_.caption, app_.numberedCaption, &claimError);
  if (!claim) {
    if (error) *error = claimError.message;
    return false;
  }
  start(std::move(*claim));
  return true;
}

void Frame::start(plat::mailbox::Claim claim) {
  // Must come first: the caption parts and the robot list below read the caption from the router.
  router.start(std::move(claim));
  const CaptionParts parts = captionParts(router.caption());
  szMailboxTitleTail = parts.tail;
  szMailboxTitleUnderscored = parts.underscored;

  paths = readToolPaths(plat::programFolder());
  cSystemDrive = systemDriveOf(drives::DriveMap::load());
  tempFolder = suite::makeTempFolder();
  autoloaders.setCaption(router.caption());
  autoloaders.setRobotsManager(paths.harnel);
  driveWatch.quellanPath = paths.quellan;
  mediaEvents_ = std::make_unique<drives::MediaEvents>();
  // driveWatch is the connection's context object, so the connection ends with it.
  connect(mediaEvents_.get(), &drives::MediaEvents::deviceChange, &driveWatch,
          [this](quint32 event, quint32 mask) { driveWatch.OnDeviceChange(event, mask); });
  // A program without robots looks for none: no "Check" at creation.
  if (app_.robots == suite::RobotUse::Robot) autoloaders.tmrCheckRobot.start();
}

std::string Frame::aboutCaption() const { return "OrvanePro3:" + owner_.caption(); }

std::string Frame::AppendLogLine(std::string_view text) {
  // The stamp goes only into the returned line; the record is made from the bare text.
  const std::string stamp = plat::logTimeStamp() + " ";
  sendToListeners(plat::makeLogInfo("Kestrin", owner_.caption(), text));
  return stamp + std::string(text);
}

void Frame::sendToListeners(const plat::NotifyMessage& record) {
  router.relay(plat::COPYDATA_NOTIFY, plat::packNotify(record));
}

}  // namespace frame
