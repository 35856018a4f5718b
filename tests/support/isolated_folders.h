// A private set of the folders every program of the suite uses: a fresh
// temporary root holding HOME, the XDG folders, the documents folder and the
// simulated world, put into the environment while the object lives. The
// environment is restored and the root removed when it goes (the root is
// kept when VELMORA_KEEP_TEST_DIR is set, for looking at a failure).
//
// The test main gives every test its own (see isolated_main.cpp); a benchmark
// or a helper program makes one itself.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testenv {

class IsolatedFolders {
 public:
  // Creates the root under /tmp (short, so mailbox socket paths stay within
  // their 108 bytes) and sets HOME, XDG_CONFIG_HOME, XDG_DATA_HOME,
  // XDG_DOCUMENTS_DIR, XDG_RUNTIME_DIR (mode 0700) and VELMORA_SIM; also
  // QT_QPA_PLATFORM=offscreen and VELMORA_TIME_SCALE=0.01 unless set.
  IsolatedFolders();
  ~IsolatedFolders();
  IsolatedFolders(const IsolatedFolders&) = delete;
  IsolatedFolders& operator=(const IsolatedFolders&) = delete;

  // Empty when the root could not be made.
  const std::filesystem::path& root() const { return root_; }

 private:
  void set(const char* name, const std::string& value, bool overwrite = true);

  std::filesystem::path root_;
  // Each variable changed, with its value before (nothing when it was unset).
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace testenv
