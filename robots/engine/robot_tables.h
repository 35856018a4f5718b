// The robots manager's tables of connected robots, their writers and their
// printers, 26 entries each. The robot thread rebuilds them during a connect;
// the main thread changes only an owner or a call name, and only while the
// thread is idle.
#pragma once

#include <array>
#include <string>

namespace robots {

inline constexpr int kMaxRobots = 26;
// Widths of the text fields (bytes, terminator not counted).
inline constexpr std::size_t kOwnerWidth = 255;
inline constexpr std::size_t kCallNameWidth = 255;
inline constexpr std::size_t kModelWidth = 255;
inline constexpr std::size_t kIdentityWidth = 39;

struct RobotInfo {
  bool bUsed = false;
  int nRobotID = -1;
  int nType = 0;
  int nWriterCount = 0;
  int nPrinterCount = 0;
  std::string szModel;
  std::string szRobotInfo;
  std::string szPID;
  std::string szVID;
  std::string szIdentity;
  std::string szOwner;
  std::string szCallName;
};

struct DriveInfo {
  bool bUsed = false;
  int nRobotID = -1;
  char cDriveLetter = '\xFF';
  std::string szDriveName;
  std::string szRegistryPath;
};

struct PrinterInfo {
  bool bUsed = false;
  int nRobotID = -1;
  int nPrinterIndex = -1;
  std::string szDeviceName;
  std::string szRegistryPath;
  int nPollCount = 0;
};

struct RobotTables {
  std::array<RobotInfo, kMaxRobots> robots;
  std::array<DriveInfo, kMaxRobots> drives;
  std::array<PrinterInfo, kMaxRobots> printers;

  void clear() { *this = RobotTables{}; }
  RobotInfo* robotById(int id);
  const RobotInfo* robotById(int id) const;
};

// Owner and call name go through these so they stay inside their fields.
void setOwner(RobotInfo& robot, std::string_view caller);
void setCallName(RobotInfo& robot, std::string_view name);

}  // namespace robots
