// The launcher's installation run ("-INIT"): every program of the suite is
// started once, hidden, from the launcher's own folder, so that each records
// its registration or its path and ends; once all have ended (the wait is
// bounded) the product key's default value names the launcher, which makes
// its language file the suite's.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace launcher {

// One start of the run: the program's file name and its arguments.
struct InstallStart {
  std::string program;
  std::vector<std::string> args;
};

// The starts in their order: the render helper, every front end and the
// queue manager with "-INIT", the robots manager with "INSTALL", the burners
// and tools with no arguments (Vantrel, Sundral and Grevik among them).
const std::vector<InstallStart>& installationStarts();

struct InstallOutcome {
  std::string program;
  bool started = false;
  std::optional<int> exitCode;  // nothing when it did not end in time
  std::string error;            // why it did not start
};

// How long the run waits, in all, for the programs it started to end.
inline constexpr std::chrono::seconds kInstallationWait{60};

// What a line of the run tells: a note (a program of the table that is not
// part of this build, such as the outside programs the suite only calls), or
// a problem (a program there that could not be started or did not end).
enum class InstallLine { Note, Problem };

// Starts every program of installationStarts() found in `folder`, waits at
// most `wait` for all of them, then sets the product key's default value to
// `launcher`. `log` gets one line for each program that is not in `folder`
// (a note), that could not be started or that did not end in time.
std::vector<InstallOutcome> runInstallation(
    const std::filesystem::path& folder, const std::filesystem::path& launcher,
    std::chrono::milliseconds wait,
    const std::function<void(InstallLine, const std::string&)>& log);

}  // namespace launcher
