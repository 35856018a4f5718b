// Pieces of the world shared between its source files; not part of the
// world's interface.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "devices/sim/world.h"
#include "platform/core/ini.h"

namespace sim::detail {

// The robots of a parsed world.ini; problems that left something out are
// added to `warnings`. `letters` collects the drive letters taken.
std::vector<RobotConfig> readRobots(const plat::IniFile& ini, std::set<char>& letters,
                                    std::vector<std::string>& warnings);
// The drives outside robots ([World] Drives=, [Drive<k>]), after the robots'
// writers have taken their letters.
std::vector<WriterConfig> readLocalDrives(const plat::IniFile& ini, std::set<char>& letters,
                                          std::vector<std::string>& warnings);

// world.ini with the [Faults] entry `name` removed (all of its lines) and,
// when `value` is given, set anew at the end of that section. Returns the new
// text; `found` tells whether the entry was there.
std::string editFaults(const std::string& text, std::string_view name, const std::string* value,
                       bool* found);

}  // namespace sim::detail
