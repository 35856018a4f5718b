// The start of a screens helper that makes its own application: the folder
// its pictures go into (its first argument, else "screens"), private folders
// and the application in the screens' look, kept while the helper runs.
#pragma once

#include <QApplication>
#include <filesystem>

#include "tests/screens/screen_look.h"
#include "tests/screens/screen_save.h"
#include "tests/support/isolated_folders.h"

namespace screens {

class AppHelper {
 public:
  AppHelper(int& argc, char** argv) : out_(outputFolderOr(argc, argv)), application_(argc, argv) {
    useScreensLook();
  }

  const std::filesystem::path& out() const { return out_; }
  const std::filesystem::path& root() const { return folders_.root(); }

 private:
  std::filesystem::path out_;
  testenv::IsolatedFolders folders_;
  QApplication application_;
};

}  // namespace screens
