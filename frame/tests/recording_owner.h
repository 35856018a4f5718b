// The frame's owner in tests: answers the frame's queries and records what
// the frame told it through its signals. The unit tests watch single units;
// the frame's host program watches its whole frame.
#pragma once

#include <QObject>
#include <string>
#include <utility>
#include <vector>

#include "frame/autoloader_list.h"
#include "frame/frame.h"
#include "frame/frame_queries.h"
#include "frame/message_router.h"
#include "frame/tray_watch.h"

namespace frametest {

// Stands in for the owner on both sides: the overrides answer the frame's questions from plain
// fields a test may set, and the watch overloads connect signals to lambdas that count or store
// what arrives. Watching a whole frame forwards to the overloads for its router, autoloader list
// and tray watch. The lambdas hold a bare pointer to this object with no context object to
// disconnect them, so it must outlive whatever it watches. Counters only grow, and watching the
// same object twice would count each signal twice.
class RecordingOwner : public frame::FrameQueries {
 public:
  std::string captionText = "Test Host";
  std::string type = "Writer-Printer";
  int writerCount = 1;

  int messageTimerStarts = 0;
  int noFileStarts = 0;
  int closes = 0;
  int changeStarts = 0;
  int offlineStarts = 0;
  int openTrayReports = 0;
  // Starting values for the two switches; they change only when the list signals.
  bool modelShown = true;
  bool autoloadersEnabled = true;
  std::vector<std::string> names;
  // -1 means that no autoloader has been chosen from the current names.
  int index = -1;
  std::vector<char> discs;
  std::vector<std::string> userLog;

  std::string caption() const override { return captionText; }
  std::string typeCaption() const override { return type; }
  int selectedWriterCount() const override { return writerCount; }

  void watch(frame::MessageRouter& router) {
    QObject::connect(&router, &frame::MessageRouter::messageQueued,
                     [this] { ++messageTimerStarts; });
    QObject::connect(&router, &frame::MessageRouter::labelFileMissing, [this] { ++noFileStarts; });
  }
  void watch(frame::AutoloaderList& list) {
    using L = frame::AutoloaderList;
    QObject::connect(&list, &L::autoloaderNamesListed, [this](const std::vector<std::string>& n) {
      names = n;
      // An index into the former list means nothing for the new one, so a choice counts only if it
      // is signalled after the names.
      index = -1;
    });
    QObject::connect(&list, &L::autoloaderIndexChosen, [this](int i) { index = i; });
    QObject::connect(&list, &L::autoloadersEnabled, [this](bool e) { autoloadersEnabled = e; });
    QObject::connect(&list, &L::modelLabelShown, [this](bool v) { modelShown = v; });
    QObject::connect(&list, &L::autoloadersChanged, [this] { ++changeStarts; });
    QObject::connect(&list, &L::selectedAutoloaderOffline, [this] { ++offlineStarts; });
  }
  void watch(frame::TrayWatch& tray) {
    QObject::connect(&tray, &frame::TrayWatch::trayOpened, [this] { ++openTrayReports; });
  }
  // Call this before the frame is started, or signals sent during the start are missed.
  void watch(frame::Frame& frame) {
    watch(frame.router);
    watch(frame.autoloaders);
    watch(frame.trayWatch);
    QObject::connect(&frame, &frame::Frame::discReady,
                     [this](char letter) { discs.push_back(letter); });
    QObject::connect(&frame, &frame::Frame::robotsManagerEnded, [this] { ++closes; });
    QObject::connect(&frame, &frame::Frame::userLogLine,
                     [this](const QString& line) { userLog.push_back(line.toStdString()); });
  }
};

}  // namespace frametest
