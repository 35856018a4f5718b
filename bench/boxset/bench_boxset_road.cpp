// The box-set program beside the queue manager as a user runs each, on the
// simulated robot (two writers and a printer) with the real programs, at one
// time scale and the same world durations on both sides:
//
//   A  box set: Tandrel's owner (in this process) with the robots manager,
//      the disc-information tool, the grabber, the image burner and the label
//      renderer: 3 masters and 15 CD-Rs in the input bin, a set of 3 discs
//      given, 5 sets, one label design for every disc of the set. Timed from
//      Next on the settings page (the set's labels are rendered from there)
//      until the run is summarized and nothing moves. It reads its 3 masters
//      (3 more loads, reads and unloads) and renders once per set disc.
//   B  queue: the robots manager and the queue manager, 15 CD-Rs in the input
//      bin, 3 "Copy Disc" jobs of 5 copies each, printed with the same design,
//      as the disc-copy program queues them: the masters' images are already
//      made (the grab is left out) and each job file names its image. Timed
//      from writing the first job file until the 3 jobs are in the history and
//      15 discs in the output bin. The queue manager renders the label for
//      every disc and keeps a state file per job.
//
// Each run is a process of its own (this program with --one) in private
// folders and a fresh world; A and B run in turn (A B A B ...) so a busy
// machine slows both alike. A run counts only when all 15 copies are in the
// output bin, each printed. Printed: min, median and max of each side's wall
// seconds and discs a minute, the ratio A/B pair by pair, and the peak
// resident memory of the run's owner (on side A this process, which hosts
// Tandrel's owner without its windows; on side B the queue manager) and of
// the robots manager, with the load average before and after.
//
//   bench_boxset_road [pairs] [scale]     (default 3 pairs, scale 0.02)
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "bench/common/figures.h"
#include "devices/sim/world.h"
#include "frontends/boxset/tandrel/tandrel_app.h"
#include "labels/print/dialogs/tests/test_designs.h"
#include "platform/core/text.h"
#include "platform/mailbox/mailbox.h"
#include "platform/registry/registry.h"
#include "queue/model/job_state_file.h"
#include "queue/model/queue_folder.h"
#include "suite/job.h"
#include "suite/programs.h"
#include "suite/registry_keys.h"
#include "tests/support/disc_fixtures.h"
#include "tests/support/isolated_folders.h"
#include "tests/support/listener.h"
#include "tests/support/robot_tree.h"
#include "tests/support/running_program.h"
#include "tests/support/sim_world.h"
#include "tests/support/test_env.h"

namespace testenv {
void setRoot(const std::filesystem::path& root);
}

extern char** environ;

namespace {

using bench::loadAverage;
using bench::row;

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kSetDiscs = 3;
constexpr int kSets = 5;
constexpr int kCopies = kSetDiscs * kSets;
constexpr auto kRunLimit = 600s;

// What one run reports to the pairing process.
struct RunResult {
  bool ok = false;
  double seconds = 0;
  int copies = 0, printed = 0;
  // Peak resident memory: the run's owner (Tandrel's host process, or the
  // queue manager) and the robots manager, read before they end.
  long ownerKb = 0, harnelKb = 0;
  std::string why;
};

double elapsed(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The world of both sides: the default robot (two writers, a printer) with
// room for the discs.
std::optional<sim::World> makeWorld(std::string* error) {
  auto robots = sim::defaultRobots();
  robots.front().inputBins.front().capacity = 50;
  robots.front().outputBins.front().capacity = 50;
  if (!sim::World::create(sim::worldFolder(), robots, true, error)) return std::nullopt;
  return sim::World::open(error);
}

// The masters' images (the same trees on both sides), their volume labels
// SET1 to SET3.
std::vector<std::string> masterImages() {
  std::vector<std::string> images;
  for (int seed = 1; seed <= kSetDiscs; ++seed) {
    const std::string label = "SET" + std::to_string(seed);
    images.push_back(testenv::isoImageOf(testenv::smallTree(testenv::root() / label, seed), label));
  }
  return images;
}

void registerRenderer() {
  plat::RegistryKey::create(plat::RegRoot::CurrentUser,
                            suite::makerSubkey(suite::toolkeys::kOvlabeler))
      ->setString("ULP", testenv::program("Ulvic").string());
}

fs::path writeDesign() {
  return dialogtest::writeFile(testenv::root() / "Labels" / "set.jvd",
                               dialogtest::counterMergeDesign(1, 0));
}

// The peak resident memory (VmHWM) of a running process, 0 when unknown.
// (The rusage of a spawned child is no measure: a child made by vfork keeps
// its parent's high-water mark through exec.)
long peakKb(pid_t pid) {
  std::ifstream in(plat::format("/proc/%d/status", int(pid)));
  for (std::string line; std::getline(in, line);)
    if (line.starts_with("VmHWM:")) return std::atol(line.c_str() + 6);
  return 0;
}

// The copies in the output bin (the discs not among `masters`), and how many
// of them are printed.
void countCopies(const sim::World& world, const std::set<std::string>& masters, RunResult& r) {
  r.copies = r.printed = 0;
  for (const sim::DiscRef& disc : world.discsIn(testenv::kOutputBin)) {
    const auto medium = sim::readMedium(disc.folder);
    if (medium && masters.count(medium->serial)) continue;
    ++r.copies;
    if (fs::exists(disc.folder / "label.png")) ++r.printed;
  }
}

testenv::RunningProgram startHarnel(RunResult& r) {
  testenv::registerToolPaths();
  registerRenderer();
  testenv::RunningProgram harnel("Harnel");
  if (!harnel.started())
    r.why = "the robots manager did not start: " + harnel.error();
  else if (!testenv::waitFor([] { return testenv::robotReport() == "Ready"; }, 60s))
    r.why = "the robot did not become ready";
  return harnel;
}

void stopHarnel(testenv::RunningProgram& harnel) {
  harnel.stop([] {
    plat::mailbox::send(suite::kRobotManagerCaption, 0, std::string("--action shutdown") + '\0');
  });
}

// A: the box-set program's run.
RunResult runBoxSet() {
  RunResult r;
  std::string error;
  auto world = makeWorld(&error);
  if (!world) return r.why = "no world: " + error, r;
  const std::vector<std::string> images = masterImages();
  testenv::addBlankDiscs(*world, kCopies, "cd-r");
  for (int seed = kSetDiscs; seed >= 1; --seed)  // SET1 on top
    testenv::addDataDisc(*world, "cd-r", "SET" + std::to_string(seed),
                         images[std::size_t(seed - 1)]);
  std::set<std::string> masters;
  for (const sim::DiscRef& disc : world->discsIn(testenv::kInputBin))
    if (const auto medium = sim::readMedium(disc.folder); medium && !medium->blank)
      masters.insert(medium->serial);
  const fs::path design = writeDesign();
  testenv::RunningProgram harnel = startHarnel(r);
  if (!r.why.empty()) return r;

  auto app = std::make_unique<tandrel::TandrelApp>(*suite::findApp("Tandrel"));
  const auto settled = [&] {
    for (const auto& writer : app->cycle().writers())
      if (writer.state != drivecycle::kIdle && writer.state != drivecycle::kLoading) return false;
    return app->cycle().movesInFlight() == 0;
  };
  if (!app->start(&error)) {
    r.why = "Tandrel did not start: " + error;
  } else if (!testenv::pumpUntil([&] { return app->buttons().next.enabled; }, 60s)) {
    r.why = "Tandrel found no robot";
  } else {
    app->nextClicked();
    if (!testenv::pumpUntil([&] { return app->step() == 1; }, 60s)) r.why = "no settings page";
  }
  if (r.why.empty()) {
    app->setAutoDetect(false);
    app->setSetDiscs(kSetDiscs);
    app->setSetCopies(kSets);
    app->labelChoices().chooseForAll({design, {}});
    const auto start = Clock::now();
    app->nextClicked();
    app->stampAccepted();  // the stamp dialog's Next, as it stands
    app->processClicked();
    const bool ended =
        testenv::pumpUntil([&] { return app->engine().summarized() && settled(); }, kRunLimit);
    r.seconds = elapsed(start);
    countCopies(*world, masters, r);
    r.ok = ended && r.copies == kCopies && r.printed == kCopies && !app->cycle().fatal();
    if (!r.ok)
      r.why = plat::format("%s, %d copies in the output bin, %d printed",
                           ended ? "the run ended" : "the run did not end", r.copies, r.printed);
  }
  r.ownerKb = peakKb(getpid());
  r.harnelKb = peakKb(harnel.pid());
  app->close();
  app.reset();
  stopHarnel(harnel);
  return r;
}

// The jobs the state files in the history call finished.
int finishedJobs() {
  int finished = 0;
  for (const auto& file : kestrin::QueueFolder::stateFiles(kestrin::QueueFolder::history())) {
    const auto record = kestrin::JobStateFile::read(file);
    if (record && record->status() == kestrin::JobStatus::Finished) ++finished;
  }
  return finished;
}

// B: the same discs as disc-copy jobs of the queue manager.
RunResult runQueue() {
  RunResult r;
  std::string error;
  auto world = makeWorld(&error);
  if (!world) return r.why = "no world: " + error, r;
  const std::vector<std::string> images = masterImages();
  std::vector<fs::path> imageFiles;
  for (std::size_t k = 0; k < images.size(); ++k) {
    imageFiles.push_back(testenv::root() / "images" / plat::format("master%zu.iso", k + 1));
    fs::create_directories(imageFiles.back().parent_path());
    testenv::writeBytes(imageFiles.back(), images[k]);
  }
  testenv::addBlankDiscs(*world, kCopies, "cd-r");
  const fs::path design = writeDesign();
  testenv::RunningProgram harnel = startHarnel(r);
  if (!r.why.empty()) return r;
  testenv::RunningProgram kestrin("Kestrin");
  if (!kestrin.started() ||
      !testenv::waitFor([] { return plat::mailbox::exists(suite::kQueueManagerCaption, 1s); },
                        60s)) {
    r.why = "the queue manager did not start";
  } else {
    const std::string robot = testenv::robotIds().at(0);
    const auto start = Clock::now();
    for (int k = 0; k < kSetDiscs && r.why.empty(); ++k) {
      jobfile::Job job;
      job.autoloader = robot;
      job.jobTitle = plat::format("Copy_SET%d", k + 1);
      job.disc = "CD";
      job.copies = kSets;
      job.speed = "MAX";
      job.label = plat::format("SET%d", k + 1);
      job.printLabel = design.string();
      job.imageFile = imageFiles[std::size_t(k)].string();
      const fs::path file = kestrin::QueueFolder::ensure(robot) / (job.jobTitle + ".ovj");
      if (!jobfile::writeJob(file, job, jobfile::JobKind::CopyDisc, &error))
        r.why = "job file not written: " + error;
      else if (testenv::run(testenv::program("Kestrin"), {"--SOURCE", file.string()}, 60s)
                   .exitCode != 0)
        r.why = "the job was not handed over";
    }
    const bool ended =
        r.why.empty() && testenv::waitFor(
                             [&] {
                               return finishedJobs() == kSetDiscs &&
                                      world->discCount(testenv::kOutputBin) >= kCopies;
                             },
                             kRunLimit);
    r.seconds = elapsed(start);
    countCopies(*world, {}, r);
    r.ok = ended && r.copies == kCopies && r.printed == kCopies;
    if (!r.ok && r.why.empty())
      r.why = plat::format("%d jobs finished, %d copies in the output bin, %d printed",
                           finishedJobs(), r.copies, r.printed);
  }
  r.ownerKb = peakKb(kestrin.pid());
  r.harnelKb = peakKb(harnel.pid());
  kestrin.stop();
  stopHarnel(harnel);
  return r;
}

// One run of one side in private folders (removed before the end); its
// result as one line in `out`.
int runOne(const std::string& side, const fs::path& out, int argc, char** argv) {
  RunResult r;
  {
    const testenv::IsolatedFolders folders;
    if (folders.root().empty()) return 2;
    testenv::setRoot(folders.root());
    // Labels draw text: the program's own application, never destroyed (the
    // process ends without running the toolkit's static destructors).
    new QApplication(argc, argv);
    r = side == "box" ? runBoxSet() : runQueue();
  }
  std::ofstream(out) << (r.ok ? 1 : 0) << ' ' << r.seconds << ' ' << r.copies << ' ' << r.printed
                     << ' ' << r.ownerKb << ' ' << r.harnelKb << ' ' << r.why << '\n';
  std::fflush(nullptr);
  std::_Exit(r.ok ? 0 : 1);
}

// The pairing side: runs this program with --one SIDE, its output nowhere.
RunResult runChild(const std::string& side) {
  RunResult r;
  const fs::path out = fs::temp_directory_path() /
                       plat::format("bench_boxset_road_%d_%s", int(getpid()), side.c_str());
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  std::vector<std::string> texts{self, "--one", side, out.string()};
  std::vector<char*> argv;
  for (auto& t : texts) argv.push_back(t.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return r.why = "cannot start " + self, r;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  std::ifstream in(out);
  int ok = 0;
  in >> ok >> r.seconds >> r.copies >> r.printed >> r.ownerKb >> r.harnelKb;
  std::getline(in >> std::ws, r.why);
  r.ok = ok == 1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!r.ok && r.why.empty()) r.why = plat::format("the run ended with status %d", status);
  std::error_code ec;
  fs::remove(out, ec);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--one") == 0) return runOne(argv[2], argv[3], argc, argv);
  const int pairs = argc > 1 ? plat::parseNumber<int>(argv[1], 1).value_or(3) : 3;
  const double scale = argc > 2 ? std::atof(argv[2]) : 0.02;
  if (scale <= 0) {
    std::fprintf(stderr, "usage: %s [pairs] [scale]\n", argv[0]);
    return 2;
  }
  setenv("VELMORA_TIME_SCALE", plat::format("%g", scale).c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);

  std::printf(
      "%d set discs x %d sets = %d printed CD copies a side, default robot durations "
      "(world.ini) at time scale %g, two writers and a printer\n",
      kSetDiscs, kSets, kCopies, scale);
  std::printf(
      "A = box set (Tandrel): reads its %d masters from the input bin, renders the label "
      "once per set disc\n",
      kSetDiscs);
  std::printf(
      "B = queue (Kestrin): %d \"Copy Disc\" jobs of %d copies, the masters' images "
      "already made (grab left out), a label rendered per disc\n",
      kSetDiscs, kSets);
  const std::string loadBefore = loadAverage();
  std::vector<double> wallA, wallB, ratio, rateA, rateB, ownerA, ownerB, harnelA, harnelB;
  bool allOk = true;
  for (int p = 0; p < pairs; ++p) {
    const RunResult a = runChild("box");
    const RunResult b = runChild("queue");
    for (const auto& [name, r] : {std::pair{"A", &a}, std::pair{"B", &b}}) {
      std::printf("  pair %d %s: %s%.2f s, %d copies, %d printed%s%s\n", p + 1, name,
                  r->ok ? "" : "(failed) ", r->seconds, r->copies, r->printed,
                  r->why.empty() ? "" : "; ", r->why.c_str());
    }
    std::fflush(stdout);
    allOk = allOk && a.ok && b.ok;
    if (!a.ok || !b.ok) continue;
    wallA.push_back(a.seconds);
    wallB.push_back(b.seconds);
    ratio.push_back(a.seconds / b.seconds);
    rateA.push_back(kCopies * 60.0 / a.seconds);
    rateB.push_back(kCopies * 60.0 / b.seconds);
    ownerA.push_back(double(a.ownerKb));
    ownerB.push_back(double(b.ownerKb));
    harnelA.push_back(double(a.harnelKb));
    harnelB.push_back(double(b.harnelKb));
  }
  std::printf("%zu good pairs of %d, load average %s before, %s after, %ld cores\n", wallA.size(),
              pairs, loadBefore.c_str(), loadAverage().c_str(), sysconf(_SC_NPROCESSORS_ONLN));
  std::printf("  %-34s%12s%12s%12s\n", "figure", "min", "median", "max");
  row("wall s, A box set", wallA, "%12.2f", 34);
  row("wall s, B queue", wallB, "%12.2f", 34);
  row("wall ratio A/B", ratio, "%12.3f", 34);
  row("discs a minute, A box set", rateA, "%12.1f", 34);
  row("discs a minute, B queue", rateB, "%12.1f", 34);
  row("peak KB, A Tandrel's owner (host)", ownerA, "%12.0f", 34);
  row("peak KB, B Kestrin", ownerB, "%12.0f", 34);
  row("peak KB, A Harnel", harnelA, "%12.0f", 34);
  row("peak KB, B Harnel", harnelB, "%12.0f", 34);
  return allOk ? 0 : 1;
}
