// Target lookups in the robot tables (see targets.h).
#include "robots/engine/targets.h"

#include "platform/core/text.h"

namespace robots {
namespace {

// Resolves a command's text to a robot, writer or printer by scanning the tables in slot order and
// returning the first match, so slot order decides when a text fits several devices. The lookups
// change nothing and differ in strictness: whole name, two-character drive prefix, or part of a
// name with or without regard to case.
bool holdsNoCase(std::string_view name, std::string_view part) {
  return plat::upperCase(name).find(plat::upperCase(part)) != std::string::npos;
}

// Only the text must have drive form, and whatever follows its colon is ignored: "E: ABC" matches
// a drive named "E: XYZ".
bool sameDrive(std::string_view name, std::string_view text) {
  return isDriveText(text) && name.substr(0, 2) == text.substr(0, 2);
}

}  // namespace

bool isDriveText(std::string_view text) { return text.size() >= 2 && text[1] == ':'; }

int GetRobotID(const RobotTables& tables, std::string_view text) {
  if (text.empty()) return -1;
  for (std::size_t i = 0; i < tables.robots.size(); ++i) {
    const RobotInfo& robot = tables.robots[i];
    if (robot.bUsed && (robot.szCallName == text || robot.szIdentity == text)) {
      return robot.nRobotID;
    }
    // The shared index does not tie this drive to the robot above; it carries its own robot id. A
    // text that fits the drive in slot 0 and the robot in slot 1 gives the drive's robot.
    const DriveInfo& drive = tables.drives[i];
    if (drive.bUsed && (sameDrive(drive.szDriveName, text) || drive.szDriveName == text)) {
      return drive.nRobotID;
    }
  }
  for (const PrinterInfo& printer : tables.printers) {
    if (printer.bUsed && (sameDrive(printer.szDeviceName, text) || printer.szDeviceName == text)) {
      return printer.nRobotID;
    }
  }
  return -2;
}

std::optional<int> IsWriterOnline(const RobotTables& tables, std::string_view text) {
  if (text.empty()) return std::nullopt;
  for (const DriveInfo& drive : tables.drives) {
    if (!drive.bUsed) continue;
    if (isDriveText(drive.szDriveName) && sameDrive(drive.szDriveName, text)) return drive.nRobotID;
    // A match on part of the name counts only while the drive's robot is in the tables; the
    // drive-letter match above returns without that lookup.
    if (drive.szDriveName.find(text) != std::string::npos && tables.robotById(drive.nRobotID)) {
      return drive.nRobotID;
    }
  }
  return std::nullopt;
}

std::optional<int> IsPrinterOnline(const RobotTables& tables, std::string_view text) {
  if (text.empty()) return std::nullopt;
  for (const PrinterInfo& printer : tables.printers) {
    if (printer.bUsed && holdsNoCase(printer.szDeviceName, text) &&
        tables.robotById(printer.nRobotID)) {
      return printer.nRobotID;
    }
  }
  return std::nullopt;
}

std::optional<WorkingDevice> findWorkingDevice(const RobotTables& tables, std::string_view target) {
  if (target.empty()) return std::nullopt;
  for (std::size_t i = 0; i < tables.drives.size(); ++i) {
    const DriveInfo& drive = tables.drives[i];
    if (drive.bUsed && isDriveText(target) && drive.cDriveLetter == target[0]) {
      return WorkingDevice{drive.nRobotID, drive.szDriveName, true};
    }
    const PrinterInfo& printer = tables.printers[i];
    // A drive text is tried here too, so "E:" yields a printer whose name holds it if no writer E
    // sits in the same or an earlier slot.
    if (printer.bUsed && holdsNoCase(printer.szDeviceName, target)) {
      return WorkingDevice{printer.nRobotID, printer.szDeviceName, false};
    }
  }
  return std::nullopt;
}

bool robotHasPrinter(const RobotTables& tables, int robotId, std::string_view source) {
  for (const PrinterInfo& printer : tables.printers) {
    // An empty source is found in every name, so it is true for a robot with any used printer.
    if (printer.bUsed && printer.nRobotID == robotId &&
        printer.szDeviceName.find(source) != std::string::npos) {
      return true;
    }
  }
  return false;
}

std::optional<char> sourceWriter(const RobotTables& tables, int robotId, std::string_view source) {
  for (const DriveInfo& drive : tables.drives) {
    if (!drive.bUsed || drive.nRobotID != robotId) continue;
    // A drive source is compared by its first letter alone. An empty source takes the name search
    // and matches the robot's first used writer.
    const bool match = isDriveText(source)
                           ? (!drive.szDriveName.empty() && drive.szDriveName[0] == source[0])
                           : drive.szDriveName.find(source) != std::string::npos;
    if (match) return drive.cDriveLetter;
  }
  return std::nullopt;
}

bool usesDriveLetter(const RobotTables& tables, char letter) {
  for (const DriveInfo& drive : tables.drives) {
    if (drive.bUsed && drive.cDriveLetter == letter) return true;
  }
  for (const PrinterInfo& printer : tables.printers) {
    // The length test must stay ahead of the two index reads, since a printer name can be shorter
    // than two characters.
    if (printer.bUsed && printer.szDeviceName.size() >= 2 && printer.szDeviceName[0] == letter &&
        printer.szDeviceName[1] == ':') {
      return true;
    }
  }
  return false;
}

}  // namespace robots
