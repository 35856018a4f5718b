// The queue manager's own time per disc: a data job of 100 copies on a robot
// with two writers runs through the job engine, and every peer answers at
// once (moves and burns of zero duration): the robots manager's load and
// unload, the drive watch's detection, the disc-information tool and the
// burner. What is measured is the engine's cycle itself: the record pump,
// the answers, the disc check, the state file saved for every disc, the
// unload journal and the logs. The pauses a real drive takes before the disc
// check and before the burner are none here, as the simulated drives are
// ready at once; the engine's timers run at the time scale's 1 ms floor.
//
// Every disc is saved to disk twice (its unload journal entry, then its job's
// state file), each flushed with fsync, so the wall time follows the disk's
// flush time: on a disk busy with other work it is several times the CPU time.
//
// The same job runs a second time with a label on a Writer-Printer robot:
// each disc also goes into the printer, its label is rendered from a design
// (the renderer's outputs written at once, no rendering) and printed (the
// print's end reported at once), so the difference is the printer cycle's
// own cost per disc.
//
//   bench_queue_engine [runs]     (default 3; the median run is reported)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/common/peak_memory.h"
#include "labels/render/client/render_outputs.h"
#include "platform/core/files.h"
#include "platform/core/text.h"
#include "queue/engine/job_engine.h"
#include "queue/model/job_state_file.h"
#include "suite/jobfile.h"
#include "suite/programs.h"
#include "tests/support/isolated_folders.h"

using namespace kestrin;
namespace fs = std::filesystem;

namespace {

constexpr int kDiscs = 100;
const std::string kRobot = "20240101000001";
const std::string kPrinter = "Bench Printer";

// Peers that answer every command at once, through the record pump as the
// mailbox would.
class InstantPorts : public EnginePorts {
 public:
  JobEngine* engine = nullptr;
  std::string caption() const override { return suite::kQueueManagerCaption; }
  bool startTool(Tool tool, const std::vector<std::string>& args, bool, std::string*) override {
    const auto value = [&](const std::string& option) {
      for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == option) return args[i + 1];
      return std::string();
    };
    const std::string target = value("--target");
    switch (tool) {
      case Tool::Harnel: {
        const std::string action = value("--action");
        answer("Autoloader", target, action, "OK", action == "load" ? " " : "");
        break;
      }
      case Tool::Testrel:
        answer("Testrel", target, "", "DVD-R", "Blank\n4489.25 MB");
        break;
      case Tool::Trimbel:
        answer("Trimbor", target, "Burning", "OK", "");
        break;
      default:
        break;
    }
    return true;
  }
  int startWorker(Tool tool, const std::vector<std::string>& args, bool hidden, std::string* error,
                  std::function<void()>) override {
    return startTool(tool, args, hidden, error) ? 1 : 0;
  }
  void userLog(std::string_view) override {}
  void diagLog(std::string_view) override {}
  void sharedLog(std::string_view) override {}
  void sendToListeners(const plat::NotifyMessage&) override {}
  // The drive watch reports a disc as soon as it is asked to look for one.
  void setDriveWatchOff(char letter, bool off) override {
    watchOff[index(letter)] = off;
    if (!off) QTimer::singleShot(0, engine, [this, letter] { engine->OnDiscReady(letter, true); });
  }
  bool driveWatchOff(char letter) const override { return watchOff[index(letter)]; }
  void startDriveWatch() override {}
  bool startTrayWatch(int, const std::string&) override { return false; }
  int testDriveTray(char) override { return 1000; }
  // A print that ends at once, completed.
  int printLabel(const std::string&, const std::filesystem::path&, int) override {
    const int session = ++sessions_;
    QTimer::singleShot(0, engine, [this, session] { engine->PrintCallback(session, 1001, 400); });
    return session;
  }
  // The renderer's outputs (the label and the advanced design) at once.
  void renderLabel(const std::filesystem::path& design, const std::filesystem::path&,
                   const std::filesystem::path&, RenderDone done) override {
    labels::RenderRun run;
    run.bitmap = labels::renderedBitmapPath(design);
    plat::atomicReplace(run.bitmap, "BM");
    plat::atomicReplace(labels::advancedCopyPath(design), "design");
    run.status = labels::RenderRun::Status::Rendered;
    run.exitCode = 0;
    QTimer::singleShot(0, engine, [done = std::move(done), run] { done(run); });
  }

 private:
  static int index(char letter) { return (letter & ~0x20) - 'A'; }
  void answer(const std::string& sender, const std::string& device, const std::string& action,
              const std::string& result, const std::string& info) {
    frame::QueuedMessage m;
    m.kind = plat::COPYDATA_NOTIFY;
    m.record = plat::makeNotify(sender, device, action, result, info);
    engine->post(std::move(m));
  }
  std::array<bool, 26> watchOff{};
  int sessions_ = 0;
};

struct RunResult {
  double wallMs = 0;
  double cpuMs = 0;
  int done = 0;
};

RunResult runOnce(int run, bool labelled) {
  QueueData queues;
  RobotQueue* robot = queues.addAutoloaderQueue(kRobot, "Bench Robot", "Velmora DiscRobot");
  robot->szStyle = labelled ? "Writer-Printer" : "Writer only";
  queues.addAutoloaderQueue(kHistoryName, kHistoryName, kHistoryName);
  frame::WriterSlots writers{};
  frame::PrinterSlots printers{};
  for (char letter : {'E', 'F'}) {
    auto& w = writers[letter - 'A'];
    plat::copyToField(w.szAutoloaderKey, kRobot);
    plat::copyToField(w.szDrive, std::string(1, letter) + ": VELMORA SIM-DVDRW");
    plat::copyToField(w.szRegistryPath, std::string("Writer") + letter);
    w.bPresent = true;
    w.nWriterNumber = letter - 'E';
  }
  if (labelled) {
    frame::PrinterSlot& p = printers[0];
    p.bUsed = true;
    plat::copyToField(p.szAutoloaderKey, kRobot);
    plat::copyToField(p.szPrinterName, kPrinter);
    plat::copyToField(p.szRegistryPath, "Printer1");
  }
  InstantPorts ports;
  JobEngine engine(queues, writers, printers, ports);
  engine.discCheckPause = std::chrono::milliseconds(0);
  engine.burnerPause = std::chrono::milliseconds(0);
  ports.engine = &engine;

  JobRecord r;
  const std::string title = (labelled ? "Labelled " : "Bench ") + std::to_string(run);
  plat::copyToField(r.szJobTitle, title);
  plat::copyToField(r.szJobType, "Burn Data");
  plat::copyToField(r.szDiscType, "DVD");
  setDiscFlags(r, "DVD");
  r.nCopies = kDiscs;
  r.setStatus(JobStatus::Waiting);
  const fs::path jobFile = QueueFolder::ensure(kRobot) / (title + ".ovj");
  jobfile::save(jobFile, {{"JOBTYPE", "Burn Data"}, {"DATA", "/a<" + jobFile.string()}});
  plat::copyToField(r.szJobFile, jobFile.string());
  if (labelled) {
    // A design label: rendered anew for every disc from the job's copy.
    const fs::path design = QueueFolder::ensure(kRobot) / (title + ".jvd");
    plat::atomicReplace(design, "design");
    r.bLabeled = true;
    r.nLabelFromDesign = 1;
    plat::copyToField(r.szLabelFile, design.string());
  }
  const fs::path state = JobStateFile::pathForJob(jobFile);
  JobStateFile::write(state, r);
  Job* job = queues.addJob(*robot, r, state);

  bool ended = false;
  QObject::connect(&engine, &JobEngine::jobEnded, [&](int) { ended = true; });
  QElapsedTimer wall;
  const std::clock_t cpu0 = std::clock();
  wall.start();
  engine.jobQueued(*job);
  while (!ended && wall.elapsed() < 600000)
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
  RunResult result;
  result.wallMs = static_cast<double>(wall.nsecsElapsed()) / 1e6;
  result.cpuMs = 1000.0 * static_cast<double>(std::clock() - cpu0) / CLOCKS_PER_SEC;
  for (const auto& f : QueueFolder::stateFiles(QueueFolder::history()))
    if (auto rec = JobStateFile::read(f); rec && title == rec->szJobTitle)
      result.done = rec->nDoneDiscs;
  if (Job* still = queues.findJobBySerial(job->serial)) result.done = still->rec.nDoneDiscs;
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? plat::parseNumber<int>(argv[1], 1).value_or(3) : 3;
  // A private world of folders, so the benchmark touches nothing of the user.
  setenv("VELMORA_TIME_SCALE", "0.000001", 1);
  const testenv::IsolatedFolders folders;
  if (folders.root().empty()) return 1;
  QCoreApplication app(argc, argv);

  bool allDone = true;
  for (const bool labelled : {false, true}) {
    std::vector<RunResult> results;
    for (int run = 0; run < runs; ++run) {
      results.push_back(runOnce(run, labelled));
      std::printf("%s run %d: %d discs, %.1f ms wall, %.1f ms CPU\n",
                  labelled ? "labelled" : "unlabelled", run + 1, results.back().done,
                  results.back().wallMs, results.back().cpuMs);
    }
    std::sort(results.begin(), results.end(),
              [](const RunResult& a, const RunResult& b) { return a.wallMs < b.wallMs; });
    const RunResult& median = results[results.size() / 2];
    std::printf("median over %d runs, %d %s discs on two writers:\n", runs, kDiscs,
                labelled ? "labelled (rendered, printed)" : "unlabelled");
    std::printf("  %.2f ms per disc (wall), %.2f ms per disc (CPU)\n", median.wallMs / kDiscs,
                median.cpuMs / kDiscs);
    std::printf("  %.0f discs per minute\n", kDiscs * 60000.0 / median.wallMs);
    allDone = allDone && median.done == kDiscs;
  }
  bench::printPeakMemory();
  return allDone ? 0 : 1;
}
