// The renderer's debug log.
#include "labels/render/engine/debug_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "platform/core/text.h"
#include "suite/suite_folders.h"

namespace ulvic {

std::filesystem::path debugLogPath() {
  // The suite's log folder: an installed program's own folder is not
  // writable, and a log there would be lost or refused.
  const std::filesystem::path folder = suite::suiteFolders().log;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  return folder / "Ulvic_DEBUG.log";
}

void writeDebugLog(const std::filesystem::path& logFile, std::string_view text) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const std::string line =
      plat::format("%02d_%02d_%04d ", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900) +
      plat::clockTime(local) + "--" + std::string(text);
  const int fd = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const ssize_t written = ::write(fd, line.data(), line.size());
  (void)written;  // a line that cannot be written is lost, as the log allows
  ::close(fd);
}

}  // namespace ulvic
