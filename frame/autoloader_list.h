// The program's view of the robots: the "Check" that asks the robots manager
// to look at the robots, the scan of the robot tree it publishes
// ("SOFTWARE\Velmora Systems\ZRRoboter"), the list of online robots with
// their writers and printers, the device tables, and the selection of an
// autoloader. It keeps the owner's autoloader list (cbxAutoloaders: the
// names and the chosen index) and tells the owner of every change through
// signals. Everything runs on the main thread.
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

namespace plat {
class RegistryKey;
}

namespace frame {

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
  explicit AutoloaderList(QObject* parent = nullptr);

  // Where "Check" goes and who asks.
  void setRobotsManager(std::filesystem::path harnelPath) { harnelPath_ = std::move(harnelPath); }
  void setCaption(std::string caption) { caption_ = std::move(caption); }

  // tmrCheckRobot: first 10 ms after creation, re-armed at 3000 ms by device
  // changes (each re-arm postpones it).
  QTimer tmrCheckRobot;
  void tmrCheckRobotTimer();
  void armCheck(int ms);

  void ScanAutoloaders(bool show = false, int listMode = 0);
  // The robot at the chosen index becomes szSelectedAutoloader.
  void SelectAutoloader(bool byName = false, const std::string& name = {});
  // The user chose an entry of cbxAutoloaders.
  void chooseAutoloader(int index) { autoloaderIndex_ = index; }

  // cbxAutoloaders: the display names of the online robots (or the one
  // "no autoloader" text) and the chosen index.
  const std::vector<std::string>& autoloaderNames() const { return autoloaderNames_; }
  int autoloaderIndex() const { return autoloaderIndex_; }

  // The tables.
  WriterSlots writers{};
  PrinterSlots printers{};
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
  // The robots manager could not be started for a "Check", and why.
  void checkFailed(QString why);
  // cbxAutoloaders: new names, a chosen index, enabled or not.
  void autoloaderNamesListed(const std::vector<std::string>& names);
  void autoloaderIndexChosen(int index);
  void autoloadersEnabled(bool enabled);
  // lblModel shown (with its saved caption) or hidden by the scan.
  void modelLabelShown(bool visible);
  // tmrAutoloadersChange: the list of online robots was rebuilt.
  void autoloadersChanged();
  // tmrAutoloaderOffline: the chosen robot is no longer online.
  void selectedAutoloaderOffline();

 private:
  void clearScan();
  void scanRobot(const plat::RegistryKey& robot, const std::string& id);
  void scanWriters(const plat::RegistryKey& robot, RobotNode& node, const std::string& robotPath);
  void scanPrinters(const plat::RegistryKey& robot, RobotNode& node);
  void assignPrinterSlots();
  void listScan(bool selectionFound, int selectionIndex);
  void listNames(std::vector<std::string> names);
  void chooseIndex(int index);

  std::vector<std::string> autoloaderNames_;
  int autoloaderIndex_ = -1;
  std::filesystem::path harnelPath_;
  std::string caption_;
};

}  // namespace frame
