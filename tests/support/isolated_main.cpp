// The main of every test executable: before any test runs it gives the
// process a fresh temporary HOME, XDG folders and simulated world, so tests
// never see each other's registry, mailboxes or discs, nor the user's own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace testenv {
void setRoot(const fs::path& root);
}

int main(int argc, char** argv) {
  // Short base path: mailbox socket paths must stay under 108 bytes.
  std::string pattern = "/tmp/vt-XXXXXX";
  if (!mkdtemp(pattern.data())) {
    perror("mkdtemp");
    return 2;
  }
  const fs::path root = pattern;
  const auto sub = [&](const char* name) {
    fs::path p = root / name;
    fs::create_directories(p);
    return p.string();
  };
  setenv("HOME", sub("home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", sub("config").c_str(), 1);
  setenv("XDG_DATA_HOME", sub("data").c_str(), 1);
  setenv("XDG_DOCUMENTS_DIR", sub("home/Documents").c_str(), 1);
  setenv("VELMORA_SIM", sub("sim").c_str(), 1);
  const std::string run = sub("run");
  fs::permissions(run, fs::perms::owner_all, fs::perm_options::replace);
  setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("VELMORA_TIME_SCALE", "0.01", 0);
  testenv::setRoot(root);

  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();

  if (!std::getenv("VELMORA_KEEP_TEST_DIR")) {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  return result;
}
