// The queue manager at scale, each figure paired with its peer in one run
// (A B A B ..., min/median/max of wall time, Kestrin's peak memory and the
// ratio A/B pair by pair, with the load average):
//   - start-up with 10,000 history entries beside an empty start (goal: at
//     most 1.5x);
//   - start-up with 1,000 queued jobs beside an empty start (goal: within
//     1 s);
//   - a running instance's memory over 10,000 hand-overs, each a job as a
//     front end hands it over (--SOURCE), the resident memory read every
//     1,000 (goal: the jobs' own records, nothing more);
//   - with --online: Kestrin started with a job (--SOURCE, as a front end
//     starts it) until the job's state file is written, the robot online on
//     the simulated world (the robots manager connected, the robot reserved
//     by this benchmark so the jobs wait), each count of queued jobs (A)
//     beside none (B), through paired_runs (goal: A within 1.5 x B + 1 s),
//     then the medians of every count side by side with the time a
//     thousand jobs add, which stays level while the start grows linearly.
// With --job JOBFILE (bench/images/million_files.sh gives it the job of a
// million files): its DATA lines queued as a data job beside a one-line job, the time from its
// hand-over (a front end's second start with --SOURCE) until its state file
// is written, and Kestrin's peak memory; and the check its files get when
// the job starts (every DATA line's file measured), its time and peak
// memory, the job file read a line at a time.
// Start-up is the time from starting Kestrin (offscreen, its main window
// built) until a job handed over by a second start has its state file: the
// running instance has built its queues and windows and is taking messages.
// Each world is a private set of the suite's folders with one robot that
// stays offline (no robots manager).
//   bench_queue_scale [RUNS] [HANDOVERS]    (default 5 and 10000)
//   bench_queue_scale --online [--runs RUNS] [QUEUED...]
//                                           (default 5 and 100 1000 10000)
//   bench_queue_scale --job JOBFILE [RUNS]   (default 3)
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/common/measured_start.h"
#include "devices/sim/world.h"
#include "platform/core/files.h"
#include "platform/core/process.h"
#include "platform/core/text.h"
#include "platform/mailbox/mailbox.h"
#include "platform/mailbox/notify_message.h"
#include "platform/mailbox/receiver.h"
#include "platform/registry/registry.h"
#include "queue/engine/data_job_size.h"
#include "queue/model/job_state_file.h"
#include "queue/model/queue_folder.h"
#include "suite/jobfile.h"
#include "suite/programs.h"
#include "suite/registry_keys.h"
#include "suite/suite_folders.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

const std::string kRobot = "20240101000001";

fs::path programFolder() { return fs::read_symlink("/proc/self/exe").parent_path(); }

// ---- a world: its own folders, made and filled by this program run inside it

struct World {
  std::string name;
  fs::path root;
  std::map<std::string, std::string> env;

  fs::path logFolder;
  fs::path robotQueue;  // the robot's queue folder
};

std::vector<std::string> environmentOf(const World& world) {
  std::vector<std::string> out;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string key = entry.substr(0, entry.find('='));
    if (!world.env.count(key)) out.push_back(entry);
  }
  for (const auto& [key, value] : world.env) out.push_back(key + "=" + value);
  return out;
}

struct Child {
  pid_t pid = -1;
};

// Started with the world's environment (forked, so that its peak memory is
// its own); its output discarded unless it goes to `output`, or is kept
// with `keepOutput`.
Child spawnIn(const World& world, const std::vector<std::string>& args, bool keepOutput = false,
              const char* output = "/dev/null") {
  const std::vector<std::string> env = environmentOf(world);
  return {bench::startMeasured(args, &env, keepOutput ? nullptr : output)};
}

// Waits for the child; its peak resident memory in KB.
long reap(pid_t pid, int* status = nullptr) {
  rusage usage{};
  int st = 0;
  while (::wait4(pid, &st, 0, &usage) < 0 && errno == EINTR) {
  }
  if (status) *status = st;
  return usage.ru_maxrss;
}

World makeWorld(const std::string& name) {
  World world;
  world.name = name;
  std::string pattern = "/tmp/vq-XXXXXX";
  if (!mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  world.root = pattern;
  for (const char* sub : {"home", "config", "data", "home/Documents", "sim", "run"})
    fs::create_directories(world.root / sub);
  fs::permissions(world.root / "run", fs::perms::owner_all, fs::perm_options::replace);
  world.env = {{"HOME", (world.root / "home").string()},
               {"XDG_CONFIG_HOME", (world.root / "config").string()},
               {"XDG_DATA_HOME", (world.root / "data").string()},
               {"XDG_DOCUMENTS_DIR", (world.root / "home/Documents").string()},
               {"XDG_RUNTIME_DIR", (world.root / "run").string()},
               {"VELMORA_SIM", (world.root / "sim").string()},
               {"QT_QPA_PLATFORM", "offscreen"},
               {"VELMORA_SHOW", "hidden"}};
  return world;
}

// A state file as Kestrin writes it, without its flush to disk (thousands
// of them are made for each run of this benchmark).
bool writeQuickly(const fs::path& path, const kestrin::JobRecord& record) {
  std::ofstream out(path, std::ios::binary);
  out << kestrin::JobStateFile::encode(record);
  return bool(out);
}

// Run inside a world (its environment set): the robot in the robot tree,
// `history` finished jobs in History and `queued` pending ones in the
// robot's queue, and the marker job file. Prints the queue folder.
int fillWorld(int history, int queued) {
  auto key = plat::RegistryKey::create(plat::RegRoot::CurrentUser,
                                       std::string(suite::kRobotTreeKey) + "\\" + kRobot);
  if (!key) return 1;
  key->setString("", "Bench Robot");
  key->setString("Model", "Ambrel 2");
  const fs::path robot = kestrin::QueueFolder::ensure(kRobot);
  const fs::path hist = kestrin::QueueFolder::ensure(kestrin::kHistoryName);
  const auto record = [](int i, kestrin::JobStatus status) {
    kestrin::JobRecord rec;
    plat::copyToField(rec.szCallName, "Bench Robot");
    plat::copyToField(rec.szJobTitle, "Job " + std::to_string(i));
    plat::copyToField(rec.szJobType, "Burn Data");
    plat::copyToField(rec.szDiscType, "CD");
    plat::copyToField(rec.szCreateTime, plat::format("20240101_%06d", i % 240000));
    plat::copyToField(rec.szDoneTime, plat::format("20240102_%06d", i % 240000));
    rec.nCopies = 10;
    rec.nDoneDiscs = status == kestrin::JobStatus::Finished ? 10 : 0;
    rec.setStatus(status);
    return rec;
  };
  for (int i = 0; i < history; ++i) {
    const auto path = hist / plat::format("job%06d.jif", i);
    if (!writeQuickly(path, record(i, kestrin::JobStatus::Finished))) return 1;
  }
  for (int i = 0; i < queued; ++i) {
    const auto path = robot / plat::format("job%06d.jif", i);
    auto rec = record(i, kestrin::JobStatus::Pending);
    plat::copyToField(rec.szJobFile, (robot / plat::format("job%06d.ovj", i)).string());
    if (!writeQuickly(path, rec)) return 1;
  }
  std::printf("%s\n%s\n", suite::suiteFolders().log.string().c_str(), robot.string().c_str());
  return 0;
}

World populatedWorld(const std::string& name, int history, int queued) {
  World world = makeWorld(name);
  std::printf("making the world of %s\n", name.c_str());
  const std::string self = (programFolder() / "bench_queue_scale").string();
  const fs::path told = world.root / "log-folder";
  Child child = spawnIn(world, {"/bin/sh", "-c", "exec \"$0\" --fill \"$1\" \"$2\" > \"$3\"", self,
                                std::to_string(history), std::to_string(queued), told.string()});
  int status = 0;
  reap(child.pid, &status);
  const auto folders = plat::readFile(told);
  const std::size_t end = folders ? folders->find('\n') : std::string::npos;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || end == std::string::npos ||
      folders->size() < end + 2) {
    std::fprintf(stderr, "cannot fill the world of %s\n", name.c_str());
    std::exit(1);
  }
  world.logFolder = folders->substr(0, end);
  world.robotQueue = folders->substr(end + 1, folders->size() - end - 2);
  return world;
}

// The user log of today, where Kestrin writes every command it takes.
fs::path userLogOf(const World& world) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return world.logFolder / plat::format("%02d", local.tm_mday) / "QueueUserLog.log";
}

fs::path socketOf(const World& world) {
  return world.root / "run" / "velmora" / "mbox" /
         plat::mailbox::socketName(suite::kQueueManagerCaption);
}

bool logHolds(const World& world, const std::string& marker) {
  const auto text = plat::readFile(userLogOf(world));
  return text && text->find(marker) != std::string::npos;
}

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds bound) {
  const auto end = Clock::now() + bound;
  while (!done()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

struct StartRun {
  double seconds = 0;
  long peakKb = 0;
  bool ok = false;
};

// Starts Kestrin and waits until it has logged the command a second start
// handed over: its queues and windows are built and it takes messages.
bool startReady(const World& world, Child& first) {
  static int count = 0;
  const std::string marker = "bench-ready-" + std::to_string(++count);
  const fs::path kestrin = programFolder() / "Kestrin";
  // A killed instance leaves its socket file: the new one must bind its own
  // before the second start looks for it.
  std::error_code ec;
  fs::remove(socketOf(world), ec);
  first = spawnIn(world, {kestrin.string()});
  if (first.pid < 0 || !waitUntil([&] { return fs::exists(socketOf(world)); }, 60s)) return false;
  Child second = spawnIn(world, {kestrin.string(), "--CHECKQUEUE", marker});
  bool ready = waitUntil([&] { return logHolds(world, marker); }, 60s);
  // A second start that took the caption itself is no hand-over.
  if (!waitUntil([&] { return ::waitpid(second.pid, nullptr, WNOHANG) == second.pid; }, 30s)) {
    ::kill(second.pid, SIGKILL);
    reap(second.pid);
    ready = false;
  }
  return ready;
}

// One start, timed to its readiness; then killed (its state files stay as
// they are).
StartRun timeStart(const World& world) {
  StartRun run;
  Child first;
  const auto start = Clock::now();
  run.ok = startReady(world, first);
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (first.pid > 0) {
    ::kill(first.pid, SIGKILL);
    run.peakKb = reap(first.pid);
  }
  return run;
}

struct Stats {
  double min = 0, median = 0, max = 0;
};

Stats stats(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  if (values.empty()) return {};
  return {values.front(), values[values.size() / 2], values.back()};
}

void printRow(const char* what, const Stats& s, const char* unit) {
  std::printf("  %-28s min %9.3f  median %9.3f  max %9.3f %s\n", what, s.min, s.median, s.max,
              unit);
}

std::string loadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

// Runs paired A B A B ...: min, median and max of each side and of the ratios.
struct Paired {
  std::vector<double> ta, tb, ma, mb;
  void add(const StartRun& a, const StartRun& b) {
    ta.push_back(a.seconds);
    tb.push_back(b.seconds);
    ma.push_back(a.peakKb / 1024.0);
    mb.push_back(b.peakKb / 1024.0);
  }
  void print() const {
    std::vector<double> ratio, mratio;
    for (std::size_t i = 0; i < ta.size(); ++i) {
      ratio.push_back(ta[i] / tb[i]);
      mratio.push_back(ma[i] / mb[i]);
    }
    printRow("wall A", stats(ta), "s");
    printRow("wall B", stats(tb), "s");
    printRow("ratio A/B", stats(ratio), "");
    printRow("peak memory A", stats(ma), "MB");
    printRow("peak memory B", stats(mb), "MB");
    printRow("memory ratio A/B", stats(mratio), "");
  }
};

void pairStarts(const World& a, const World& b, int runs) {
  std::printf("\n%s (A) beside %s (B), %d pairs, load before %s\n", a.name.c_str(), b.name.c_str(),
              runs, loadAverage().c_str());
  timeStart(a);  // warm-up, both
  timeStart(b);
  Paired paired;
  for (int i = 0; i < runs; ++i) {
    const StartRun ra = timeStart(a);
    const StartRun rb = timeStart(b);
    if (ra.ok && rb.ok)
      paired.add(ra, rb);
    else
      std::printf("  (a start never read its marker job: run left out)\n");
  }
  paired.print();
  std::printf("  load after %s\n", loadAverage().c_str());
}

long residentKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

// Run inside a world: `count` hand-overs (the record a second start sends)
// to the running instance `pid`; every tenth of them, once the instance has
// logged all sent so far, its resident memory.
bool writeQueueJob(const fs::path& target, const fs::path& job, const std::string& data = {});

int handOvers(pid_t pid, int count) {
  const auto send = [](const std::string& text) {
    std::string error;
    // The record a second start hands over: its arguments in UTF-16LE.
    const std::string record = plat::utf16ToLeBytes(plat::utf8ToUtf16(text));
    const auto sent = plat::mailbox::send(suite::kQueueManagerCaption, plat::COPYDATA_ARGUMENTS,
                                          record, 5s, &error);
    if (sent == plat::mailbox::SendResult::Delivered) return true;
    std::fprintf(stderr, "hand-over not delivered: %s\n", error.c_str());
    return false;
  };
  // Each hand-over a job of its own, as a front end hands it over.
  const fs::path queue = kestrin::QueueFolder::ensure(kRobot);
  const fs::path data = queue.parent_path() / "bench-data.txt";
  std::ofstream(data) << "bench\n";
  const auto start = Clock::now();
  std::printf("  hand-overs  resident memory\n  %10d  %8.1f MB\n", 0, residentKb(pid) / 1024.0);
  const int step = std::max(1, count / 10);
  for (int i = 1; i <= count; ++i) {
    const fs::path job = queue / plat::format("handover-%06d.ovj", i);
    if (!writeQueueJob(job, {}, "a.txt<" + data.string())) return 1;
    if (!send("--CALLER Bench --SOURCE " + job.string())) return 1;
    if (i % step != 0) continue;
    const fs::path state = kestrin::JobStateFile::pathForJob(job);
    if (!waitUntil([&] { return fs::exists(state); }, 120s)) return 1;
    std::printf("  %10d  %8.1f MB\n", i, residentKb(pid) / 1024.0);
  }
  std::printf("  %.1f s for %d hand-overs\n",
              std::chrono::duration<double>(Clock::now() - start).count(), count);
  return 0;
}

void runningMemory(const World& world, int count) {
  std::printf("\nA running instance over %d hand-overs (each a job, --SOURCE), load before %s\n",
              count, loadAverage().c_str());
  Child first;
  if (!startReady(world, first)) {
    std::printf("  (Kestrin did not start)\n");
    if (first.pid > 0) {
      ::kill(first.pid, SIGKILL);
      reap(first.pid);
    }
    return;
  }
  const std::string self = (programFolder() / "bench_queue_scale").string();
  std::fflush(stdout);
  Child sender =
      spawnIn(world, {self, "--handovers", std::to_string(first.pid), std::to_string(count)}, true);
  reap(sender.pid);
  ::kill(first.pid, SIGKILL);
  reap(first.pid);
}

// A job handed over to the running instance as a front end does, its job
// file hard-linked into the robot's queue folder (copied where it cannot
// be): the seconds until its state file is written, or nothing.
std::optional<double> queueOne(const World& world, const fs::path& job) {
  static int count = 0;
  const fs::path queued = world.robotQueue / ("bench-" + std::to_string(++count) + ".ovj");
  std::error_code ec;
  fs::create_hard_link(job, queued, ec);
  if (ec) fs::copy_file(job, queued, ec);
  if (ec) return std::nullopt;
  const fs::path state = kestrin::JobStateFile::pathForJob(queued);
  const auto start = Clock::now();
  Child second = spawnIn(world, {(programFolder() / "Kestrin").string(), "--CALLER", "Bench",
                                 "--SOURCE", queued.string()});
  const std::string refused = "Job file [" + queued.string() + "] refused";
  const bool written =
      waitUntil([&] { return fs::exists(state) || logHolds(world, refused); }, 600s) &&
      fs::exists(state);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (second.pid > 0) reap(second.pid);
  fs::remove(state, ec);
  fs::remove(queued, ec);
  if (!written) return std::nullopt;
  return seconds;
}

// One job queued by a fresh instance, after `primer`: with no robots
// manager, the first job waits for the robots' first scan (about 10 s), so
// the primer takes that wait and the job is timed alone.
StartRun timeQueued(const World& world, const fs::path& job, const fs::path& primer) {
  StartRun run;
  Child first;
  if (startReady(world, first) && queueOne(world, primer)) {
    const auto seconds = queueOne(world, job);
    run.ok = seconds.has_value();
    run.seconds = seconds.value_or(0);
  }
  if (first.pid > 0) {
    ::kill(first.pid, SIGKILL);
    run.peakKb = reap(first.pid);
  }
  return run;
}

// The check of a job's files as the engine makes it when the job starts, in
// a process of its own; its time and peak memory.
StartRun timeStartCheck(const fs::path& job) {
  StartRun run;
  World here;  // the present environment
  const auto start = Clock::now();
  Child child =
      spawnIn(here, {(programFolder() / "bench_queue_scale").string(), "--check", job.string()});
  int status = 0;
  run.peakKb = reap(child.pid, &status);
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

// The queue's settings of a data job (a job for Trimbel alone has none),
// then the DATA lines of `job`, or the one line `data`.
bool writeQueueJob(const fs::path& target, const fs::path& job, const std::string& data) {
  std::ofstream out(target, std::ios::binary);
  out << "JOBTYPE=Burn Data\r\nJOBTITLE=Bench\r\nDISC=BD XL\r\nCOPIES=1\r\n";
  if (!data.empty())
    out << "DATA=" << data << "\r\n";
  else if (!jobfile::forEachLine(job, [&out](jobfile::Line&& line) {
             if (line.key == "DATA") out << "DATA=" << line.value << "\r\n";
             return true;
           }))
    return false;
  return bool(out.flush());
}

// A large job queued and checked beside a one-line job of the same settings.
int largeJob(const fs::path& given, int runs) {
  const World world = populatedWorld("a large job", 0, 0);
  const fs::path job = world.root / "large.ovj", small = world.root / "one-line.ovj";
  if (!writeQueueJob(job, given) || !writeQueueJob(small, given, "a.txt<" + given.string())) {
    std::fprintf(stderr, "cannot write the queue's jobs of %s\n", given.string().c_str());
    return 1;
  }
  std::error_code ec;
  std::printf(
      "\nthe job %s (%.1f MB) queued (A) beside a one-line job (B), %d pairs, load "
      "before %s\n  (from the hand-over to its state file; Kestrin's peak memory)\n",
      given.string().c_str(), fs::file_size(job, ec) / 1048576.0, runs, loadAverage().c_str());
  Paired queued;
  for (int i = 0; i < runs; ++i) {
    const StartRun a = timeQueued(world, job, small);
    const StartRun b = timeQueued(world, small, small);
    if (a.ok && b.ok)
      queued.add(a, b);
    else
      std::printf("  (a job was not queued: run left out)\n");
  }
  queued.print();
  std::printf(
      "\nits files checked as the job starts (A) beside the one-line job's (B), %d "
      "pairs\n",
      runs);
  Paired checked;
  for (int i = 0; i < runs; ++i) {
    const StartRun a = timeStartCheck(job);
    const StartRun b = timeStartCheck(small);
    if (a.ok && b.ok) checked.add(a, b);
  }
  checked.print();
  std::printf("  load after %s\n", loadAverage().c_str());
  fs::remove_all(world.root, ec);
  return 0;
}

// The engine's check of a job's files (against a BD XL, which they all fit).
int checkFiles(const fs::path& job) {
  const std::string why = kestrin::dataJobProblem("BD XL", job);
  if (!why.empty()) std::printf("%s\n", why.c_str());
  return 0;
}

// ---- the robot online: a start with 1,000 queued jobs beside an empty one

// The world made by `populatedWorld` again, from its folder (a run started
// by the paired runner gets only the folder).
World worldAt(const fs::path& root) {
  World world = makeWorld("");
  std::error_code ec;
  fs::remove_all(world.root, ec);
  world.root = root;
  world.env = {{"HOME", (root / "home").string()},
               {"XDG_CONFIG_HOME", (root / "config").string()},
               {"XDG_DATA_HOME", (root / "data").string()},
               {"XDG_DOCUMENTS_DIR", (root / "home/Documents").string()},
               {"XDG_RUNTIME_DIR", (root / "run").string()},
               {"VELMORA_SIM", (root / "sim").string()},
               {"QT_QPA_PLATFORM", "offscreen"},
               {"VELMORA_SHOW", "hidden"}};
  return world;
}

constexpr char kHolder[] = "Bench Holder";

// Run inside a world (its environment set), for as long as the benchmark
// runs: the simulated world with its robot, the robots manager connected to
// it, the robot reserved by this program (so the queue manager sees it
// online and its jobs wait instead of running), `queued` jobs in its queue
// and the job a run hands over. Writes "ready" with the queue folder to
// `told` once the reservation is granted.
int holdRobot(int queued, const fs::path& told) {
  std::string error;
  if (!sim::World::create(sim::worldFolder(), sim::defaultRobots(), true, &error)) {
    std::fprintf(stderr, "no simulated world: %s\n", error.c_str());
    return 1;
  }
  int argc = 1;
  char name[] = "bench_queue_scale";
  char* argv[] = {name, nullptr};
  QCoreApplication application(argc, argv);
  auto claim = plat::mailbox::claim(kHolder);
  if (!claim) return 1;
  plat::mailbox::Receiver receiver(std::move(*claim));
  const fs::path harnel = programFolder() / "Harnel";
  std::string robot;
  const auto command = [&](const std::vector<std::string>& args) {
    std::vector<std::string> full{"--caller", kHolder};
    full.insert(full.end(), args.begin(), args.end());
    return plat::startProgram(harnel, full, plat::Show::Hidden).started;
  };
  // The robot's key once the robots manager has put it online.
  const auto onlineRobot = []() -> std::string {
    auto tree = plat::RegistryKey::open(plat::RegRoot::CurrentUser, suite::kRobotTreeKey);
    if (!tree) return {};
    for (const std::string& id : tree->subkeyNames()) {
      auto key = tree->openSubkey(id);
      if (key && key->getDword("Online") == 1u) return id;
    }
    return {};
  };
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!robot.empty()) return;
    robot = onlineRobot();
    if (robot.empty()) return;
    poll.stop();
    if (!command({"--action", "Reserve", "--target", robot})) application.exit(1);
  });
  QObject::connect(
      &receiver, &plat::mailbox::Receiver::received, [&](quint32, const QByteArray& bytes, bool) {
        const auto answer = plat::unpackNotify(bytes.toStdString());
        if (!answer || plat::actionText(*answer) != "Reserve") return;
        if (plat::resultText(*answer) != "OK") {
          std::fprintf(stderr, "the robot was not reserved\n");
          application.exit(1);
          return;
        }
        // The queue: `queued` jobs waiting for the robot, and
        // the job each run hands over.
        const fs::path queue = kestrin::QueueFolder::ensure(robot);
        for (int i = 0; i < queued; ++i) {
          kestrin::JobRecord rec;
          plat::copyToField(rec.szCallName, "Bench Robot");
          plat::copyToField(rec.szJobTitle, "Job " + std::to_string(i));
          plat::copyToField(rec.szJobType, "Burn Data");
          plat::copyToField(rec.szDiscType, "CD");
          plat::copyToField(rec.szCreateTime, plat::format("20240101_%06d", i));
          rec.nCopies = 10;
          rec.setStatus(kestrin::JobStatus::Pending);
          plat::copyToField(rec.szJobFile, (queue / plat::format("job%06d.ovj", i)).string());
          if (!writeQuickly(queue / plat::format("job%06d.jif", i), rec)) {
            application.exit(1);
            return;
          }
        }
        std::ofstream(queue.parent_path() / "bench-data.txt") << "bench\n";
        std::ofstream out(told);
        out << suite::suiteFolders().log.string() << '\n' << queue.string() << '\n';
      });
  if (!command({"--action", "Check"})) return 1;
  poll.start(50);
  return application.exec();
}

// One run, as the paired runner starts it: Kestrin started with a job
// (as a front end starts it when none runs) in the world at `root`, timed
// by the runner until the job's state file is written (the job taken, the
// queues and windows built); then it is ended and the job removed, so the
// next run finds the world as this one did.
int onlineRun(const fs::path& root) {
  const World world = worldAt(root);
  const auto told = plat::readFile(root / "held");
  if (!told) return 1;
  const std::size_t end = told->find('\n');
  const fs::path queue = told->substr(end + 1, told->find('\n', end + 1) - end - 1);
  const fs::path job = queue / "bench-new.ovj";
  if (!writeQueueJob(job, {}, "a.txt<" + (queue.parent_path() / "bench-data.txt").string()))
    return 1;
  const fs::path state = kestrin::JobStateFile::pathForJob(job);
  std::error_code ec;
  fs::remove(socketOf(world), ec);
  Child kestrin = spawnIn(world, {(programFolder() / "Kestrin").string(), "--CALLER", "Bench",
                                  "--SOURCE", job.string()});
  const bool taken = kestrin.pid > 0 && waitUntil([&] { return fs::exists(state); }, 600s);
  if (kestrin.pid > 0) {
    ::kill(kestrin.pid, SIGKILL);
    reap(kestrin.pid);
  }
  fs::remove(state, ec);
  fs::remove(job, ec);
  return taken ? 0 : 1;
}

// The robot held in a world of its own; the holder's process.
struct HeldWorld {
  World world;
  Child holder;
};

std::optional<HeldWorld> heldWorld(const std::string& name, int queued) {
  HeldWorld held{makeWorld(name), {}};
  std::printf("making the world of %s\n", name.c_str());
  const fs::path told = held.world.root / "held";
  held.holder = spawnIn(held.world, {(programFolder() / "bench_queue_scale").string(), "--hold",
                                     std::to_string(queued), told.string()});
  if (held.holder.pid < 0 || !waitUntil([&] { return fs::exists(told); }, 120s)) {
    std::fprintf(stderr, "the robot of %s was not held\n", name.c_str());
    return std::nullopt;
  }
  return held;
}

void releaseWorld(HeldWorld& held) {
  if (held.holder.pid > 0) {
    ::kill(held.holder.pid, SIGKILL);
    reap(held.holder.pid);
  }
  Child stop = spawnIn(held.world, {(programFolder() / "Harnel").string(), "--action", "shutdown"});
  if (stop.pid > 0) reap(stop.pid);
  std::error_code ec;
  fs::remove_all(held.world.root, ec);
}

// The median of a row of the paired runner's table ("  NAME  min median
// max"), or -1.
double medianOfRow(const std::string& table, const std::string& name) {
  const std::size_t at = table.find("\n  " + name + " ");
  double min = 0, median = -1, max = 0;
  if (at == std::string::npos ||
      std::sscanf(table.c_str() + at + 3 + name.size(), "%lf %lf %lf", &min, &median, &max) != 3)
    return -1;
  return median;
}

struct OnlineFigures {
  int queued = 0;
  double wallA = -1, wallB = -1, peakA = -1, peakB = -1;
};

// `queued` jobs (A) beside the empty start (B) through the paired runner
// (A B A B ...): its table, and the medians from it.
std::optional<OnlineFigures> pairOnline(const HeldWorld& none, int queued, int runs) {
  auto many = heldWorld(plat::format("%d queued jobs, robot online", queued), queued);
  if (!many) return std::nullopt;
  const std::string self = (programFolder() / "bench_queue_scale").string();
  const auto run = [&](const World& w) {
    return "\"" + self + "\" --online-run \"" + w.root.string() + "\"";
  };
  const std::string labelA = plat::format("%d queued", queued);
  const fs::path table = none.world.root / "paired-table";
  World here;
  Child runner = spawnIn(
      here,
      {(programFolder() / "paired_runs").string(), "-n", std::to_string(runs), "--warmup", "1",
       "--label-a", labelA, "--label-b", "empty", "--", run(many->world), run(none.world)},
      false, table.c_str());
  int status = 0;
  if (runner.pid > 0) reap(runner.pid, &status);
  releaseWorld(*many);
  const std::string text = plat::readFile(table).value_or("");
  std::printf("%s", text.c_str());
  if (runner.pid < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return OnlineFigures{queued, medianOfRow(text, "wall s, " + labelA),
                       medianOfRow(text, "wall s, empty"), medianOfRow(text, "peak KB, " + labelA),
                       medianOfRow(text, "peak KB, empty")};
}

// Each count of queued jobs beside the empty start, then the medians side
// by side: the time a job adds (per 1,000 jobs) stays level while the start
// grows linearly, and the goal for each count.
int onlineStarts(int runs, const std::vector<int>& counts) {
  auto none = heldWorld("an empty start, robot online", 0);
  if (!none) return 1;
  std::printf(
      "\nKestrin started with a job (--SOURCE) until the job is taken, its window "
      "built offscreen, the robot online\n(goal: A within 1.5 x B + 1 s)\n");
  std::vector<OnlineFigures> figures;
  int rc = 0;
  for (int queued : counts) {
    std::printf("\n");
    if (const auto f = pairOnline(*none, queued, runs))
      figures.push_back(*f);
    else
      rc = 1;
  }
  releaseWorld(*none);
  std::printf("\nmedians, load %s\n  %8s %9s %9s %9s %14s %20s %10s %10s\n", loadAverage().c_str(),
              "queued", "A s", "B s", "A - B s", "s a 1,000 jobs", "goal 1.5 x B + 1 s",
              "peak A MB", "KB a job");
  for (const OnlineFigures& f : figures) {
    const double limit = 1.5 * f.wallB + 1;
    std::printf("  %8d %9.3f %9.3f %9.3f %14.3f %12.3f %-7s %10.1f %10.2f\n", f.queued, f.wallA,
                f.wallB, f.wallA - f.wallB, (f.wallA - f.wallB) * 1000 / std::max(1, f.queued),
                limit, f.wallA <= limit ? "met" : "not met", f.peakA / 1024,
                (f.peakA - f.peakB) / std::max(1, f.queued));
  }
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--fill") == 0)
    return fillWorld(std::atoi(argv[2]), std::atoi(argv[3]));
  if (argc == 4 && std::strcmp(argv[1], "--handovers") == 0)
    return handOvers(std::atoi(argv[2]), std::atoi(argv[3]));
  if (argc == 3 && std::strcmp(argv[1], "--check") == 0) return checkFiles(argv[2]);
  if (argc == 4 && std::strcmp(argv[1], "--hold") == 0)
    return holdRobot(std::atoi(argv[2]), argv[3]);
  if (argc == 3 && std::strcmp(argv[1], "--online-run") == 0) return onlineRun(argv[2]);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (argc >= 2 && std::strcmp(argv[1], "--online") == 0) {
    int runs = 5;
    std::vector<int> counts;
    for (int i = 2; i < argc; ++i) {
      if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
        runs = std::max(1, std::atoi(argv[++i]));
      else
        counts.push_back(std::max(1, std::atoi(argv[i])));
    }
    if (counts.empty()) counts = {100, 1000, 10000};
    return onlineStarts(runs, counts);
  }
  if (argc >= 3 && std::strcmp(argv[1], "--job") == 0)
    return largeJob(fs::absolute(argv[2]), argc > 3 ? std::max(1, std::atoi(argv[3])) : 3);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const int count = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10000;

  const World empty = populatedWorld("an empty start", 0, 0);
  const World history = populatedWorld("10,000 history entries", 10000, 0);
  const World queued = populatedWorld("1,000 queued jobs", 0, 1000);
  pairStarts(history, empty, runs);
  pairStarts(queued, empty, runs);
  runningMemory(empty, count);
  for (const World* w : {&empty, &history, &queued}) {
    std::error_code ec;
    fs::remove_all(w->root, ec);
  }
  return 0;
}
