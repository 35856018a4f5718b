// The box-set run engine's own time per copy: 20 set discs, 50 copies each,
// on a robot with two writers and a printer, in the engine's small world of
// instant peers (every load, unload, disc check, read, burn and print
// answered at once, in order). Each set disc's label is made by the label
// bitmaps from one design whose renderer answers at once; the design must
// be rendered once per set disc, never once per copy.
//
//   bench_boxset [runs]     (default 3; the median run is reported)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "bench/common/peak_memory.h"
#include "frontends/boxset/engine/tests/box_world.h"
#include "frontends/boxset/labels/label_bitmaps.h"
#include "labels/print/dialogs/tests/test_designs.h"
#include "labels/render/client/render_outputs.h"
#include "platform/core/files.h"
#include "platform/core/text.h"
#include "tests/support/isolated_folders.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSetDiscs = 20;
constexpr int kCopies = 50;

struct RunResult {
  double wallMs = 0, cpuMs = 0;
  int copies = 0, rendererStarts = 0;
};

// The renderer's outputs (the label and the advanced design) at once.
labels::RenderRun instantRender(const fs::path& design, const fs::path&, const fs::path&) {
  labels::RenderRun run;
  run.bitmap = labels::renderedBitmapPath(design);
  plat::atomicReplace(run.bitmap, "BM");
  plat::atomicReplace(labels::advancedCopyPath(design), plat::readFile(design).value_or(""));
  run.status = labels::RenderRun::Status::Rendered;
  run.exitCode = 0;
  return run;
}

RunResult runOnce(int run) {
  boxtest::World world({"E: SIM WRITER", "F: SIM WRITER"});
  const fs::path temp = world.temp / plat::format("run%d", run);
  fs::create_directories(temp);
  world.temp = temp;
  boxset::LabelBitmaps bitmaps(temp, "Tandrel1", instantRender);
  const fs::path design =
      dialogtest::writeFile(temp.parent_path() / "set.jvd", dialogtest::counterMergeDesign(1, 0));
  bitmaps.setLabels({{{design, {}}}, true});
  world.engine->labels = &bitmaps;
  for (int k = 0; k < kSetDiscs; ++k)
    world.inputBin.push_back(boxtest::source(plat::format("S%d", k + 1)));
  for (int n = 0; n < kSetDiscs * kCopies; ++n) world.inputBin.push_back(boxtest::blank());
  boxset::BoxSetSettings settings = world.settings(kSetDiscs, kCopies);
  settings.tempFolder = temp;
  settings.labeling = true;

  QElapsedTimer wall;
  const std::clock_t cpu0 = std::clock();
  wall.start();
  world.start(settings, {"PRINTER 1"});
  while (!(world.cycle->runEnded() && world.cycle->discsInProgress() == 0) &&
         wall.elapsed() < 600000) {
    if (!world.step())
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
  }
  RunResult result;
  result.wallMs = static_cast<double>(wall.nsecsElapsed()) / 1e6;
  result.cpuMs = 1000.0 * static_cast<double>(std::clock() - cpu0) / CLOCKS_PER_SEC;
  result.copies = static_cast<int>(world.copies().size());
  result.rendererStarts = bitmaps.rendererStarts();
  world.engine->removeRunFiles();
  bitmaps.removeFiles();
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? plat::parseNumber<int>(argv[1], 1).value_or(3) : 3;
  setenv("VELMORA_TIME_SCALE", "0.000001", 1);
  const testenv::IsolatedFolders folders;
  if (folders.root().empty()) return 1;
  QCoreApplication app(argc, argv);

  std::vector<RunResult> results;
  bool allDone = true;
  for (int run = 0; run < runs; ++run) {
    results.push_back(runOnce(run));
    const RunResult& r = results.back();
    std::printf("run %d: %d copies, %d renderer starts, %.1f ms wall, %.1f ms CPU\n", run + 1,
                r.copies, r.rendererStarts, r.wallMs, r.cpuMs);
    allDone = allDone && r.copies == kSetDiscs * kCopies && r.rendererStarts == kSetDiscs;
  }
  std::sort(results.begin(), results.end(),
            [](const RunResult& a, const RunResult& b) { return a.wallMs < b.wallMs; });
  const RunResult& median = results[results.size() / 2];
  const int discs = kSetDiscs * kCopies;
  std::printf("median over %d runs, %d set discs x %d copies, burnt and printed on two writers:\n",
              runs, kSetDiscs, kCopies);
  std::printf("  %.3f ms per disc (wall), %.3f ms per disc (CPU)\n", median.wallMs / discs,
              median.cpuMs / discs);
  std::printf("  %d renderer starts for %d set discs\n", median.rendererStarts, kSetDiscs);
  bench::printPeakMemory();
  return allDone ? 0 : 1;
}
