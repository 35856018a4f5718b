// Throughput of the real programs on the simulated robot: a data job of 100
// copies runs through the robots manager (Harnel), the queue manager
// (Kestrin), the disc-information tool and the burner, on a world of one
// robot with one or two writers, at a time scale. Printed per run: discs a
// minute from the hand-over of the job to its last disc in the output bin;
// the arm-bound limit (one arm, two moves a disc, the move time of world.ini
// at the time scale: no run can be faster) and the share of it reached.
// With one writer the arm also waits for the only writer's tray to open
// before it can take the disc out, so that writer's ceiling (two moves and a
// tray opening a disc) and the share of it follow too.
// Each setting is repeated; min, median and max of the share follow, with
// the load average before and after.
//
//   bench_robot_throughput [runs] [scale] [writers] [copies]
//     runs    default 3
//     scale   the time scale (VELMORA_TIME_SCALE), default 0.05
//     writers 1 or 2; both when not given (0)
//     copies  default 100 (fewer for a quick look or a trace)
//
// The programs' own output goes to /dev/null; the figures to standard output.
//
// Every run has a private world, registry and mailbox folder; the programs
// are taken from this benchmark's program folder (build/bin).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/common/peak_memory.h"
#include "devices/drives/drives.h"
#include "devices/sim/world.h"
#include "platform/core/files.h"
#include "platform/core/process.h"
#include "platform/core/text.h"
#include "platform/mailbox/mailbox.h"
#include "suite/programs.h"
#include "tests/support/isolated_folders.h"
#include "tests/support/robot_tree.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

extern char** environ;

namespace {

int kCopies = 100;
FILE* report = stdout;  // a job's copies (the fourth argument, for a trace)
const sim::Place kInput = sim::Place::inputBin(1, 1);
const sim::Place kOutput = sim::Place::outputBin(1, 1);

fs::path program(const char* name) { return plat::programFolder() / name; }

std::string loadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit,
               std::chrono::milliseconds step = 20ms) {
  const auto end = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(step);
  }
  return true;
}

// Runs a program to its end (bounded), its standard output into `out`; its
// exit code, -1 when it did not start or end.
int runToEnd(const fs::path& path, const std::vector<std::string>& args, std::string* out = nullptr) {
  const fs::path output = fs::temp_directory_path() / ("bench_out_" + std::to_string(getpid()));
  std::vector<std::string> texts{path.string()};
  texts.insert(texts.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& t : texts) argv.push_back(t.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int code = -1;
  if (rc == 0) {
    int status = 0;
    if (waitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 60s, 2ms) &&
        WIFEXITED(status))
      code = WEXITSTATUS(status);
  }
  if (out) *out = plat::readFile(output).value_or("");
  std::error_code ec;
  fs::remove(output, ec);
  return code;
}

struct RunResult {
  bool ok = false;
  double seconds = 0;
  double limitPerMinute = 0;
  double trayCeilingPerMinute = 0;  // one writer: two moves and a tray opening a disc
  double perMinute() const { return seconds > 0 ? kCopies * 60.0 / seconds : 0; }
  double share() const { return limitPerMinute > 0 ? perMinute() / limitPerMinute : 0; }
  double trayShare() const {
    return trayCeilingPerMinute > 0 ? perMinute() / trayCeilingPerMinute : 0;
  }
};

// One job of kCopies discs in a fresh private world.
RunResult runOnce(double scale, int writers) {
  RunResult result;
  setenv("VELMORA_TIME_SCALE", plat::format("%g", scale).c_str(), 1);
  const testenv::IsolatedFolders folders;
  if (folders.root().empty()) return result;
  auto robots = sim::defaultRobots();
  robots.front().writers.resize(static_cast<std::size_t>(writers));
  robots.front().inputBins.front().capacity = kCopies;
  robots.front().outputBins.front().capacity = kCopies;
  std::string error;
  if (!sim::World::create(sim::worldFolder(), robots, true, &error)) {
    std::fprintf(stderr, "no world: %s\n", error.c_str());
    return result;
  }
  auto world = sim::World::open(&error);
  if (!world || world->addDiscs(kInput, kCopies, [] {
        return sim::Medium::blankDisc(sim::discTypeByName("dvd-r").value_or(0));
      }) != kCopies) {
    std::fprintf(stderr, "no discs: %s\n", error.c_str());
    return result;
  }
  // The arm-bound limit: a load and an unload a disc, each one move.
  const double moveMs = world->robots().front().durations.moveMs * scale;
  result.limitPerMinute = 60000.0 / (2 * moveMs);
  if (writers == 1)
    result.trayCeilingPerMinute = 60000.0 / (2 * moveMs + drives::kSimTrayMotionMs * scale);

  const fs::path source = folders.root() / "job source";
  fs::create_directories(source / "docs");
  std::ofstream(source / "readme.txt") << "throughput\n";
  std::ofstream(source / "docs" / "notes.txt") << std::string(50000, 'n');

  const auto harnel =
      plat::startProgram(program("Harnel"), {}, plat::Show::Hidden, plat::ExitWatch::Watched);
  const auto kestrin = harnel.started && waitUntil([] { return testenv::robotReport() == "Ready"; },
                                                   60s)
                           ? plat::startProgram(program("Kestrin"), {}, plat::Show::Hidden,
                                                plat::ExitWatch::Watched)
                           : plat::StartResult{};
  if (kestrin.started &&
      waitUntil([] { return plat::mailbox::exists(suite::kQueueManagerCaption, 1s); }, 60s)) {
    std::string jobFile;
    if (runToEnd(program("queue-job-writer"),
                 {std::to_string(kCopies), source.string(), "Throughput"}, &jobFile) == 0) {
      jobFile = jobFile.substr(0, jobFile.find('\n'));
      const auto start = Clock::now();
      const int handed = runToEnd(program("Kestrin"), {"--SOURCE", jobFile});
      const double budget = 4.0 * kCopies * 2 * moveMs + 120000;
      result.ok = handed == 0 &&
                  waitUntil([&] { return world->discCount(kOutput) >= std::size_t(kCopies); },
                            std::chrono::milliseconds(static_cast<long long>(budget)), 50ms);
      result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    }
  }
  if (kestrin.started) {
    plat::stopProgram(kestrin.pid);
    if (!plat::waitForExit(kestrin.pid, 30s)) kill(kestrin.pid, SIGKILL);
  }
  if (harnel.started) {
    plat::mailbox::send(suite::kRobotManagerCaption, 0, std::string("--action shutdown") + '\0');
    if (!plat::waitForExit(harnel.pid, 30s)) kill(harnel.pid, SIGKILL);
  }
  return result;
}

// Min, median and max of the shares of one limit, with the load now.
void printShares(const char* limit, std::vector<double> shares) {
  if (shares.empty()) return;
  std::sort(shares.begin(), shares.end());
  std::fprintf(report, "  share of the %s: min %.1f %%, median %.1f %%, max %.1f %%; load %s\n", limit,
               100 * shares.front(), 100 * shares[shares.size() / 2], 100 * shares.back(),
               loadAverage().c_str());
}

void runSetting(int runs, double scale, int writers, bool& allOk) {
  std::fprintf(report, "scale %g, %d writer%s, %d copies; load %s\n", scale, writers,
              writers == 1 ? "" : "s", kCopies, loadAverage().c_str());
  std::vector<double> shares, trayShares;
  for (int run = 0; run < runs; ++run) {
    const RunResult r = runOnce(scale, writers);
    allOk = allOk && r.ok;
    std::fprintf(report, "  run %d: %s%.1f s, %.1f discs a minute, limit %.1f, share %.1f %%", run + 1,
                r.ok ? "" : "(did not finish) ", r.seconds, r.perMinute(), r.limitPerMinute,
                100 * r.share());
    if (r.trayCeilingPerMinute > 0)
      std::fprintf(report, "; one-writer ceiling %.1f, share %.1f %%", r.trayCeilingPerMinute,
                   100 * r.trayShare());
    std::fprintf(report, "\n");
    std::fflush(report);
    if (r.ok) shares.push_back(r.share());
    if (r.ok && r.trayCeilingPerMinute > 0) trayShares.push_back(r.trayShare());
  }
  printShares("arm limit", shares);
  printShares("one-writer ceiling", trayShares);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? plat::parseNumber<int>(argv[1], 1).value_or(3) : 3;
  const double scale = argc > 2 ? std::atof(argv[2]) : 0.05;
  const int only = argc > 3 ? plat::parseNumber<int>(argv[3], 0).value_or(0) : 0;
  if (argc > 4) kCopies = plat::parseNumber<int>(argv[4], 1).value_or(kCopies);
  // The figures keep this process's standard output; the programs' output
  // (the tools print their records) goes nowhere.
  report = fdopen(dup(STDOUT_FILENO), "w");
  if (const int null = open("/dev/null", O_WRONLY); null >= 0) dup2(null, STDOUT_FILENO);
  if (scale <= 0) {
    std::fprintf(stderr, "usage: %s [runs] [scale] [writers]\n", argv[0]);
    return 2;
  }
  bool allOk = true;
  for (const int writers : {2, 1})
    if (only == 0 || only == writers) runSetting(runs, scale, writers, allOk);
  std::fflush(report);
  dup2(fileno(report), STDOUT_FILENO);
  bench::printPeakMemory();
  return allOk ? 0 : 1;
}
