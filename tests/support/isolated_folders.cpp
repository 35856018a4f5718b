// A private set of the suite's folders (see isolated_folders.h).
#include "tests/support/isolated_folders.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace fs = std::filesystem;

namespace testenv {

// Points the process's environment at folders under a new temporary root and undoes this at the
// end. Each change goes through set, which notes the earlier value for the destructor. The
// environment is shared by the whole process, so objects that overlap must end in the reverse
// order of their making.
IsolatedFolders::IsolatedFolders() {
  std::string pattern = "/tmp/vt-XXXXXX";
  // mkdtemp writes the final name into the string itself. On failure nothing has been set yet, so
  // the destructor has nothing to undo.
  if (!mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    return;
  }
  root_ = pattern;
  const auto sub = [&](const char* name) {
    const fs::path path = root_ / name;
    std::error_code ec;
    fs::create_directories(path, ec);
    return path.string();
  };
  set("HOME", sub("home"));
  set("XDG_CONFIG_HOME", sub("config"));
  set("XDG_DATA_HOME", sub("data"));
  set("XDG_DOCUMENTS_DIR", sub("home/Documents"));
  set("VELMORA_SIM", sub("sim"));
  const std::string run = sub("run");
  std::error_code ec;
  fs::permissions(run, fs::perms::owner_all, fs::perm_options::replace, ec);
  set("XDG_RUNTIME_DIR", run);
  set("QT_QPA_PLATFORM", "offscreen", false);
  set("VELMORA_TIME_SCALE", "0.01", false);
}

IsolatedFolders::~IsolatedFolders() {
  // Undone newest first, so a variable changed twice ends with its oldest value.
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    if (it->second)
      setenv(it->first.c_str(), it->second->c_str(), 1);
    else
      unsetenv(it->first.c_str());
  }
  if (!root_.empty() && !std::getenv("VELMORA_KEEP_TEST_DIR")) {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
}

void IsolatedFolders::set(const char* name, const std::string& value, bool overwrite) {
  const char* before = std::getenv(name);
  if (before && !overwrite) return;
  // The old value is copied before setenv, which may invalidate the pointer getenv gave.
  saved_.emplace_back(name, before ? std::optional<std::string>(before) : std::nullopt);
  setenv(name, value.c_str(), 1);
}

}  // namespace testenv
