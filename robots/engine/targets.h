// What a command's target (or source) names in the robot tables: a robot by
// its call name or identity, a writer by its drive letter or name, a printer
// by its name or part of it. Plain lookups; the caller holds the tables'
// lock. Comparisons are exact unless a function says otherwise.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "robots/engine/robot_tables.h"

namespace robots {

// A letter followed by a colon ("E:", "E: VELMORA ...").
bool isDriveText(std::string_view text);

// The library id of the robot the text names: -1 for an empty text, -2 when
// nothing matches. Robots by call name or identity and writers by name (or by
// their first two characters when the text is a drive) come first, slot by
// slot; printers by name (or drive prefix) after them.
int GetRobotID(const RobotTables& tables, std::string_view text);

// The robot of an online writer that the text names (the drive's first two
// characters, or a part of its name), if any.
std::optional<int> IsWriterOnline(const RobotTables& tables, std::string_view text);
// The robot of an online printer whose name holds the text, compared without
// regard to ASCII case, if any.
std::optional<int> IsPrinterOnline(const RobotTables& tables, std::string_view text);

// The device a robot action works on: the first slot whose writer has the
// target's drive letter or whose printer name holds the target (without
// regard to ASCII case).
struct WorkingDevice {
  int robotId = -1;
  std::string name;
  bool isWriter = false;
};
std::optional<WorkingDevice> findWorkingDevice(const RobotTables& tables, std::string_view target);

// True when a printer of the robot has a name that holds `source`.
bool robotHasPrinter(const RobotTables& tables, int robotId, std::string_view source);
// The drive letter of the robot's writer that `source` names: by its letter
// when `source` is a drive, else by a part of its name.
std::optional<char> sourceWriter(const RobotTables& tables, int robotId, std::string_view source);

// True when a writer of the tables has this letter, or a printer's name
// starts with it and a colon.
bool usesDriveLetter(const RobotTables& tables, char letter);

}  // namespace robots
