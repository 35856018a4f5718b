// The program's view of the robots: the "Check" that asks the robots manager
// to look at the robots, the scan of the robot tree it publishes
// ("SOFTWARE\Velmora Systems\ZRRoboter"), the list of online robots with
// their writers and printers, the device tables, and the selection of an
// autoloader. Everything runs on the main thread.
#pragma once

#include <QObject>
#include <QTimer>
#include <array>
#include <atomic>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "frame/device_tables.h"

namespace frame {

class FrameHost;

// One online robot as the scan found it (a top node of tvAutoloaders).
struct RobotNode {
  std::string id;        // robot id (the subkey name)
  std::string callName;  // display name
  std::string model;
  std::string style;
  std::vector<std::pair<std::string, std::string>> writers;   // ("Writer1", "E:")
  std::vector<std::pair<std::string, std::string>> printers;  // ("Printer1", name)
  AutoloaderInfo info;
};

class AutoloaderList : public QObject {
  Q_OBJECT
 public:
  AutoloaderList(FrameHost& host, QObject* parent = nullptr);

  // Where "Check" goes and who asks.
  void setRobotsManager(std::filesystem::path harnelPath) { harnelPath_ = std::move(harnelPath); }
  void setCaption(std::string caption) { caption_ = std::move(caption); }

  // tmrCheckRobot: first 10 ms after creation, re-armed at 3000 ms by device
  // changes (each re-arm postpones it).
  QTimer tmrCheckRobot;
  void tmrCheckRobotTimer();
  void armCheck(int ms);

  void ScanAutoloaders(bool show = false, int listMode = 0);
  void SelectAutoloader(bool byName = false, const std::string& name = {});

  // The tables.
  std::array<WriterSlot, kDriveLetters> writers{};
  std::array<PrinterSlot, kDriveLetters> printers{};
  std::array<bool, kDriveLetters> WriterPresent{};
  std::array<bool, kDriveLetters> DriveIsOurs{};
  std::vector<RobotNode> robots;     // tvAutoloaders
  std::vector<std::string> devices;  // cbxDevices (first device per robot)
  int deviceIndex = -1;              // cbxDevices selection

  bool bCheckRequested = false;
  std::string szCheckTarget;         // 32 bytes
  std::string szSelectedAutoloader;  // 128 bytes
  // Text shown for no online robot ("Starting.NoAutoloder.Online").
  std::string noAutoloaderText = "No Autoloder Online";

  // 0..25 for 'A'..'Z' (either case), -1 for anything else.
  static int letterIndex(char letter);

 signals:
  // The scan finished; the scan display hides its progress bar.
  void scanShown();
  void monitorText(QString text);
  // A "Check" was started (or could not be: started false).
  void checkStarted(bool started);

 private:
  FrameHost& host_;
  std::filesystem::path harnelPath_;
  std::string caption_;
};

}  // namespace frame
