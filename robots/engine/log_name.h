// The name of the robots manager's day log, for the start and the engine.
#pragma once

#include <string_view>

namespace robots {

inline constexpr std::string_view kLogFile = "Harnel.log";

}  // namespace robots
