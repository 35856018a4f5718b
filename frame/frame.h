// The frame every GUI program carries, without its windows: the mailbox
// (caption, relay, queue), the robot list and device tables, the drive and
// tray watches, the user log line and the end when the robots manager ends.
// TfrmMessage and TfrmAbout (frame/forms) are thin windows over it.
//
// The frame's owner (a program's widget-free owner, or a test) answers the
// few FrameQueries and learns what happened through the signals below and
// those of the frame's units; it takes its queued messages from here.
#pragma once

#include <QObject>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "frame/app_registration.h"
#include "frame/autoloader_list.h"
#include "frame/drive_watch.h"
#include "frame/frame_queries.h"
#include "frame/message_router.h"
#include "frame/tool_paths.h"
#include "frame/tray_watch.h"
#include "platform/mailbox/notify_message.h"

namespace drives {
class MediaEvents;
}

namespace frame {

class Frame : public QObject {
  Q_OBJECT
 public:
  Frame(const FrameQueries& owner, const suite::AppInfo& app, QObject* parent = nullptr);
  ~Frame() override;

  // Claims the caption (the first free number for a numbered one), reads the
  // sibling program paths, makes the temporary folder and arms the first
  // "Check". False, with `error`, when the caption cannot be claimed.
  bool start(std::string* error = nullptr);
  // The same on a caption the program claimed already (a single-instance
  // start that claimed it or handed its arguments over).
  void start(plat::mailbox::Claim claim);

  const std::string& szMailboxTitle() const { return router.caption(); }
  // The about window's caption: "OrvanePro3:" and the main window's caption.
  std::string aboutCaption() const;
  // The system drive's letter, 0 when none (see system_drive.h); set by
  // start.
  char cSystemDrive = 0;
  std::string szMailboxTitleTail;
  std::string szMailboxTitleUnderscored;
  std::filesystem::path tempFolder;
  ToolPaths paths;
  bool bPrintSettingsWait() const { return router.printSettingsWait; }

  // The owner's queue of received messages, in arrival order.
  std::optional<QueuedMessage> takeMessage() { return router.takeMessage(); }

  // The user log line: returns the memo line ("YYYY-MM-DD hh:mm:ss text") and
  // sends the text as a "LogInfo" record to every listener.
  std::string AppendLogLine(std::string_view text);
  // A record (kind 1000) to every listener, in list order.
  void sendToListeners(const plat::NotifyMessage& record);

  MessageRouter router;
  AutoloaderList autoloaders;
  DriveWatch driveWatch;
  TrayWatch trayWatch;
  QTimer tmrHarnelClosed;  // 5 ms after a "Terminate" record

 signals:
  // A disc was detected in a robot's drive (OnDiscReady, main thread).
  void discReady(char driveLetter);
  // The robots manager ended (a "Terminate" record): the owner closes.
  void robotsManagerEnded();
  // A line the frame itself put into the user log (a robots manager that
  // could not be started, a tray that never opened): the memo line, already
  // sent to the listeners and the day log. The owner shows it with its own.
  void userLogLine(QString line);

 private:
  void userLog(const std::string& text);

  std::unique_ptr<drives::MediaEvents> mediaEvents_;  // volume arrivals and removals
  const FrameQueries& owner_;
  const suite::AppInfo& app_;
};

}  // namespace frame
