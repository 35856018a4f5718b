// Times two commands in turn (A B A B ...) so that a busy machine slows both
// alike, and prints each figure's minimum, median and maximum: wall seconds
// and peak resident memory of each, and the ratio A/B pair by pair, with the
// load average before and after.
//   paired_runs [-n RUNS] [--warmup N] [--fsync-a FILE] [--fsync-b FILE]
//               [--between COMMAND] [--label-a NAME] [--label-b NAME] -- A B
// A, B and COMMAND are command texts, split into words as the shell splits
// them (quotes, $VARIABLES, ~ and patterns) and started without a shell, so
// the peak memory is the command's own from its exec on (a pipeline or a
// redirection needs an explicit sh -c '...'); --between runs untimed before
// every run (to remove an output, sync); with --fsync-* the clock stops only
// once that file is on disk, so a tool that leaves its output in the page
// cache is timed as durably as one that fsyncs it itself.
#include <fcntl.h>
#include <unistd.h>
#include <wordexp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/common/figures.h"
#include "bench/common/measured_start.h"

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
  std::vector<std::string> words;
  std::string fsyncFile;
  std::vector<Run> runs;
};

// The words of a command text as the shell makes them, without running a
// command substitution; the program ends with the reason when it has none.
std::vector<std::string> commandWords(const std::string& text) {
  wordexp_t words{};
  const int rc = wordexp(text.c_str(), &words, WRDE_NOCMD | WRDE_SHOWERR);
  std::vector<std::string> out;
  if (rc == 0) out.assign(words.we_wordv, words.we_wordv + words.we_wordc);
  if (rc == 0 || rc == WRDE_NOSPACE) wordfree(&words);
  if (rc == WRDE_BADCHAR)
    std::fprintf(stderr,
                 "paired_runs: [%s] holds | & ; < > ( ) { } or a line break: commands run "
                 "without a shell, so give a pipeline or a redirection as sh -c '...'\n",
                 text.c_str());
  else if (rc == WRDE_CMDSUB)
    std::fprintf(stderr, "paired_runs: [%s] asks for a command substitution\n", text.c_str());
  else if (rc != 0 || out.empty())
    std::fprintf(stderr, "paired_runs: [%s] is no command\n", text.c_str());
  if (rc != 0 || out.empty()) std::exit(2);
  return out;
}

// Runs the command with its output discarded; its own time and peak memory.
Run runCommand(const std::vector<std::string>& words, const std::string& fsyncFile) {
  const auto start = std::chrono::steady_clock::now();
  std::string why;
  const pid_t pid = bench::startMeasured(words, nullptr, "/dev/null", &why);
  if (pid < 0) {
    std::fprintf(stderr, "paired_runs: %s\n", why.c_str());
    std::exit(1);
  }
  const bench::Ended ended = bench::waitMeasured(pid);
  if (!fsyncFile.empty()) {
    const int fd = ::open(fsyncFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      ::fsync(fd);
      ::close(fd);
    }
  }
  Run run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peakKb = ended.peakKb;
  run.exitCode = ended.exitCode;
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
  Command a, b;
  a.label = "A";
  b.label = "B";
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
  a.words = commandWords(a.text);
  b.words = commandWords(b.text);
  const std::vector<std::string> betweenWords =
      between.empty() ? std::vector<std::string>{} : commandWords(between);

  const std::string loadBefore = loadAverage();
  for (int r = -warmup; r < runs; ++r) {
    for (Command* c : {&a, &b}) {
      if (!betweenWords.empty()) runCommand(betweenWords, {});
      const Run run = runCommand(c->words, c->fsyncFile);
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
  // The names' column fits the longest label.
  const int width =
      static_cast<int>(std::max<std::size_t>(28, std::max(a.label.size(), b.label.size()) + 11));
  std::printf("  %-*s%12s%12s%12s\n", width, "figure", "min", "median", "max");
  row(("wall s, " + a.label).c_str(), ta, "%12.3f", width);
  row(("wall s, " + b.label).c_str(), tb, "%12.3f", width);
  row("wall ratio A/B", ratio, "%12.3f", width);
  row(("peak KB, " + a.label).c_str(), ma, "%12.0f", width);
  row(("peak KB, " + b.label).c_str(), mb, "%12.0f", width);
  row("peak ratio A/B", mratio, "%12.3f", width);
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
