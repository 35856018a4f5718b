// Times two commands in turn (A B A B ...) so that a busy machine slows both
// alike, and prints each figure's minimum, median and maximum: wall seconds
// and peak resident memory of each, and the ratio A/B pair by pair, with the
// load average before and after.
//   paired_runs [-n RUNS] [--warmup N] [--fsync-a FILE] [--fsync-b FILE]
//               [--between COMMAND] [--label-a NAME] [--label-b NAME] -- A B
// A and B are shell command texts (run as sh -c 'exec ...' so the shell adds
// no process of its own); --between runs untimed before every run (to remove
// an output, sync); with --fsync-* the clock stops only once that file is on
// disk, so a tool that leaves its output in the page cache is timed as
// durably as one that fsyncs it itself.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/common/figures.h"

extern char** environ;

namespace {

using bench::loadAverage;
using bench::row;

struct Run {
  double seconds = 0;
  long peakKb = 0;
  int exitCode = 0;
};

struct Command {
  std::string label;
  std::string text;
  std::string fsyncFile;
  std::vector<Run> runs;
};

// Runs `text` through sh with its output discarded; the child's own usage.
Run runShell(const std::string& text, const std::string& fsyncFile) {
  const std::string script = "exec " + text;
  const char* argv[] = {"/bin/sh", "-c", script.c_str(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  Run run;
  if (posix_spawn(&pid, "/bin/sh", &actions, nullptr, const_cast<char**>(argv), environ) != 0) {
    std::fprintf(stderr, "paired_runs: cannot start /bin/sh\n");
    std::exit(1);
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0) {
  }
  if (!fsyncFile.empty()) {
    const int fd = ::open(fsyncFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      ::fsync(fd);
      ::close(fd);
    }
  }
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peakKb = usage.ru_maxrss;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

[[noreturn]] void usage() {
  std::fprintf(stderr,
               "usage: paired_runs [-n RUNS] [--warmup N] [--fsync-a FILE] [--fsync-b FILE]\n"
               "                   [--between COMMAND] [--label-a NAME] [--label-b NAME] -- A B\n");
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5, warmup = 1;
  Command a{"A", {}, {}, {}}, b{"B", {}, {}, {}};
  std::string between;
  int i = 1;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    const std::string option = argv[i];
    if (i + 1 >= argc) usage();
    const char* value = argv[++i];
    if (option == "-n")
      runs = std::max(1, std::atoi(value));
    else if (option == "--warmup")
      warmup = std::max(0, std::atoi(value));
    else if (option == "--fsync-a")
      a.fsyncFile = value;
    else if (option == "--fsync-b")
      b.fsyncFile = value;
    else if (option == "--between")
      between = value;
    else if (option == "--label-a")
      a.label = value;
    else if (option == "--label-b")
      b.label = value;
    else
      usage();
  }
  if (i + 3 != argc) usage();
  a.text = argv[i + 1];
  b.text = argv[i + 2];

  const std::string loadBefore = loadAverage();
  for (int r = -warmup; r < runs; ++r) {
    for (Command* c : {&a, &b}) {
      if (!between.empty()) runShell(between, {});
      const Run run = runShell(c->text, c->fsyncFile);
      if (r >= 0) c->runs.push_back(run);
    }
  }
  const std::string loadAfter = loadAverage();

  std::vector<double> ta, tb, ratio, ma, mb, mratio;
  for (int r = 0; r < runs; ++r) {
    ta.push_back(a.runs[r].seconds);
    tb.push_back(b.runs[r].seconds);
    ratio.push_back(a.runs[r].seconds / b.runs[r].seconds);
    ma.push_back(static_cast<double>(a.runs[r].peakKb));
    mb.push_back(static_cast<double>(b.runs[r].peakKb));
    mratio.push_back(static_cast<double>(a.runs[r].peakKb) / std::max(1l, b.runs[r].peakKb));
  }
  std::printf("A = %s: %s\nB = %s: %s\n", a.label.c_str(), a.text.c_str(), b.label.c_str(),
              b.text.c_str());
  std::printf("%d pairs after %d warm-up, load average %s before, %s after, %ld cores\n", runs,
              warmup, loadBefore.c_str(), loadAfter.c_str(), sysconf(_SC_NPROCESSORS_ONLN));
  std::printf("  %-28s%12s%12s%12s\n", "figure", "min", "median", "max");
  row(("wall s, " + a.label).c_str(), ta, "%12.3f");
  row(("wall s, " + b.label).c_str(), tb, "%12.3f");
  row("wall ratio A/B", ratio, "%12.3f");
  row(("peak KB, " + a.label).c_str(), ma, "%12.0f");
  row(("peak KB, " + b.label).c_str(), mb, "%12.0f");
  row("peak ratio A/B", mratio, "%12.3f");
  for (const Command* c : {&a, &b}) {
    for (const Run& run : c->runs) {
      if (run.exitCode != 0) {
        std::printf("  note: %s exited %d in some run\n", c->label.c_str(), run.exitCode);
        break;
      }
    }
  }
  return 0;
}
