// Small source trees on disk for the compilation's tests.
#pragma once

#include <QString>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/test_env.h"

namespace compilation::testing {

inline void writeFile(const std::filesystem::path& path, std::size_t bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
}

// A fresh folder below the test's own folder.
inline std::filesystem::path freshFolder(const std::string& name) {
  const auto folder = testenv::root() / name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

inline QString q(const std::filesystem::path& path) {
  return QString::fromStdString(path.string());
}

}  // namespace compilation::testing
