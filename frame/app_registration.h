// Start-up and registration of a GUI program: the version key, the
// Applications entry the launcher lists, the hand-over to a newer installed
// version, and the "INIT" installation run that registers and exits.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "suite/newer_version.h"
#include "suite/programs.h"

namespace frame {

// True when one argument is exactly "INIT" or "-INIT": a job path that merely
// contains those letters never makes a program register and exit.
bool hasInitArgument(const std::vector<std::string>& args);

// Dotted versions compare as every redirect of the suite compares them.
using suite::compareVersions;

// Applications\<appKey>\<version> with the program path as default value.
void RegisterVersionKey(const suite::AppInfo& app, const std::filesystem::path& programPath);
// Applications\<appKey>: default value (program path), "Title", "Default Text", "Type".
void RegisterAppInfo(const suite::AppInfo& app, const std::filesystem::path& programPath);
// The program of the highest registered version whose file exists and is an
// executable regular file, when that version is newer than the app's own.
// Every start asks the same question of the same registry, so the program the
// highest version names runs itself: a redirect takes one step and can never
// come back.
std::optional<std::filesystem::path> FindNewerVersion(const suite::AppInfo& app);

enum class StartDecision {
  Run,         // create the forms and run
  Registered,  // "INIT": registered, end with exit code 0
  HandedOver,  // a newer version was started with the same arguments; end with 0
};

// Steps of a plain start before the forms: version key, newer version (not
// when the highest version names this very program), registration, "INIT".
StartDecision startUp(const suite::AppInfo& app, const std::vector<std::string>& args,
                      const std::filesystem::path& programPath);

}  // namespace frame
