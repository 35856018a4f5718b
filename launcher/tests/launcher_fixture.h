// What the launcher's tests share: stand-in programs (small executable
// scripts), the twelve registered applications of the suite on them, the
// launcher's language file, the day logs and a recording starter.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "frame/app_registration.h"
#include "launcher/owner/launcher_app.h"
#include "platform/core/files.h"
#include "platform/core/regular_file.h"
#include "platform/registry/registry.h"
#include "suite/programs.h"
#include "suite/registry_keys.h"
#include "tests/support/test_env.h"

namespace launchertest {

namespace fs = std::filesystem;

inline void writeFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// An executable script that runs `body`.
inline fs::path standIn(const fs::path& path, const std::string& body = "exit 0") {
  writeFile(path, "#!/bin/sh\n" + body + "\n");
  fs::permissions(path, fs::perms::owner_all);
  return path;
}

// The folder of the stand-ins.
inline fs::path programs() { return testenv::root() / "programs"; }

// Every program of the launcher's table registered as it registers itself,
// on a stand-in of its name.
inline void registerTheTwelve() {
  for (const char* name : {"Sorvik", "Tandrel", "Pellara", "Fennic", "Raskel", "Morvet", "Halvek",
                           "Brenlo", "Kestrin", "Wendra", "Nollis", "Galdra"}) {
    frame::RegisterAppInfo(*suite::findApp(name), standIn(programs() / name));
  }
}

inline plat::RegistryKey productKey() {
  return *plat::RegistryKey::create(plat::RegRoot::CurrentUser, suite::kProductKey);
}

// The launcher's own program (a stand-in) beside its language file.
inline fs::path launcherPath() { return programs() / "OrvanePro3"; }
inline void writeLauncherTexts(const std::string& ini) {
  writeFile(programs() / "OrvanePro3.ini", ini);
}

// The text of a program's day log files (every day folder), or "".
inline std::string dayLog(const std::string& file) {
  std::string text;
  std::error_code ec;
  const fs::path folder = plat::documentsFolder() / "Velmora Systems" / "ZRLOG";
  for (const auto& day : fs::directory_iterator(folder, ec)) {
    if (const auto bytes = plat::readFile(day.path() / file)) text += *bytes;
  }
  return text;
}

inline void setDebug() {
  plat::RegistryKey::create(plat::RegRoot::CurrentUser, suite::kMakerKey)
      ->setDword(suite::kDebugValue, 1);
}

// A starter that records each start instead of starting anything.
struct StartRecorder {
  std::vector<std::pair<fs::path, std::vector<std::string>>> starts;
  launcher::Starter starter() {
    return [this](const fs::path& program, const std::vector<std::string>& args) {
      starts.emplace_back(program, args);
      plat::StartResult started;
      started.started = true;
      started.pid = 1;
      return started;
    };
  }
};

}  // namespace launchertest
