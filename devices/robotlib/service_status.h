// What the robot library is doing, for the robot service window: the model
// of the robot, the last command and its status ("ZR_CMD_PROCESSING",
// "ZR_CMD_READY", "ZR_CMD_ERROR"). The library that drives the robots writes
// it into the world folder (robotlib-status.ini, replaced atomically); the
// service window, another process, reads it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace robotlib {

struct ServiceStatus {
  std::string model;
  std::string command;
  std::string status;
};

void writeServiceStatus(const std::filesystem::path& world, std::string_view model,
                        std::string_view command, std::string_view status);
ServiceStatus readServiceStatus(const std::filesystem::path& world);

}  // namespace robotlib
