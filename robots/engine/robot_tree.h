// The robot tree in the registry ("SOFTWARE\Velmora Systems\ZRRoboter") and
// the robots manager's own registration keys: the helpers that write the
// tree's shared values, make call names unique and test Blu-ray writers.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace robots {

// The registry path of a robot's subkey, named by its identity.
std::string robotKeyPath(std::string_view identity);

// "Robot status" of the tree's key ("Idle", "Busy").
void SetRobotStatus(std::string_view status);
// Writes a DWORD under `name` in every direct subkey of the tree.
void SetRobotValueAll(std::string_view name, std::uint32_t number);
// "Robot Report" ("Wait", "Ready"); writes only when it differs.
void SetRobotReport(std::string_view report);

// The model name made unique among the call names of the tree's subkeys:
// unchanged when free, else "<name> (<n>)" with the smallest free n (1-255).
std::string MakeCallNameUnique(std::string_view name);

// The product text of a drive as the Blu-ray list names it: at most 31
// characters, upper case, trailing blanks removed (see the .cpp for the parts
// of a device identifier it understands). Empty when the drive is unknown.
std::string GetDriveProductName(char letter);
std::string formatDriveProductName(std::string_view raw);
// True when "SOFTWARE\Velmora Systems\Blu-Ray" has a subkey named exactly as
// the drive's product name.
bool IsBluRayDrive(char letter);

}  // namespace robots
