// Runs one command of the image benchmark and prints its wall time and peak
// resident memory: measure_run [--fsync FILE] -- PROGRAM ARGS...
// With --fsync the clock stops only once FILE (the image the command wrote)
// is on disk, so tools that leave their image in the page cache are timed as
// durably as one that fsyncs it itself.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

extern char** environ;

int main(int argc, char** argv) {
  const char* syncFile = nullptr;
  int i = 1;
  if (i + 1 < argc && !std::strcmp(argv[i], "--fsync")) {
    syncFile = argv[i + 1];
    i += 2;
  }
  if (i < argc && !std::strcmp(argv[i], "--")) ++i;
  if (i >= argc) {
    std::fprintf(stderr, "usage: measure_run [--fsync FILE] -- PROGRAM ARGS...\n");
    return 2;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[i], &actions, nullptr, argv + i, environ) != 0) {
    std::fprintf(stderr, "measure_run: cannot start %s\n", argv[i]);
    return 1;
  }
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0) {
  }
  if (syncFile) {
    const int fd = ::open(syncFile, O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      ::fsync(fd);
      ::close(fd);
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("seconds %.3f peak_kb %ld exit %d\n", seconds, usage.ru_maxrss,
              WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
