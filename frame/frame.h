// The frame every GUI program carries, without its windows: the mailbox
// (caption, relay, queue), the robot list and device tables, the drive and
// tray watches, the user log line and the closing when the robots manager
// ends. TfrmMessage and TfrmAbout are thin windows over it; the host's main
// form implements FrameHost and takes its queued messages from here.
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
#include "frame/message_router.h"
#include "frame/tool_paths.h"
#include "frame/tray_watch.h"

namespace drives {
class MediaEvents;
}

namespace frame {

class FrameHost;

class Frame : public QObject {
  Q_OBJECT
 public:
  Frame(FrameHost& host, const suite::AppInfo& app, QObject* parent = nullptr);
  ~Frame() override;

  // Claims the caption (the first free number for a numbered one), reads the
  // sibling program paths, makes the temporary folder and arms the first
  // "Check". False, with `error`, when the caption cannot be claimed.
  bool FormCreate(std::string* error = nullptr);

  const std::string& szMailboxTitle() const { return router.caption(); }
  std::string szMailboxTitleTail;
  std::string szMailboxTitleUnderscored;
  std::filesystem::path tempFolder;
  ToolPaths paths;
  bool bPrintSettingsWait() const { return router.printSettingsWait; }

  // The host's queue of received messages, in arrival order.
  std::optional<QueuedMessage> takeMessage() { return router.takeMessage(); }

  // The user log line: returns the memo line ("YYYY-MM-DD hh:mm:ss text") and
  // sends the text as a "LogInfo" record to every listener.
  std::string AppendLogLine(std::string_view text);

  MessageRouter router;
  AutoloaderList autoloaders;
  DriveWatch driveWatch;
  TrayWatch trayWatch;
  QTimer tmrHarnelClosed;  // 5 ms after a "Terminate" record: the host closes

 private:
  std::unique_ptr<drives::MediaEvents> mediaEvents_;  // volume arrivals and removals
  FrameHost& host_;
  const suite::AppInfo& app_;
};

}  // namespace frame
