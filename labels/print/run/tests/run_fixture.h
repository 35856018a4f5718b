// The print run in-process for its tests: fake ports that record the robot
// commands and print calls, a fake renderer that works like the real one on
// a tiny design format (the label shows the design's counter, the advanced
// copy holds the next one), and the records the robots manager would send.
#pragma once

#include <gtest/gtest.h>

#include <QTimer>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "devices/printlib/printlib.h"
#include "labels/print/run/print_run.h"
#include "labels/render/client/render_outputs.h"
#include "platform/core/files.h"
#include "platform/core/text.h"
#include "tests/support/listener.h"
#include "tests/support/test_env.h"

namespace runtest {

namespace fs = std::filesystem;
using namespace fennic;
using namespace std::chrono_literals;

// A file's whole text ("" when missing).
inline std::string readText(const fs::path& path) { return plat::readFile(path).value_or(""); }

// A label design the fake renderer understands: the 54-byte head of a BMP
// 96 pixels wide (what marks a design file), then "COUNTER=<n>".
inline std::string fakeDesign(int counter) {
  std::string head(54, '\0');
  head[0] = 'B';
  head[1] = 'M';
  head[18] = 96;
  return head + "COUNTER=" + std::to_string(counter);
}
inline int counterOf(const std::string& design) {
  const auto at = design.find("COUNTER=");
  return at == std::string::npos ? -1 : std::atoi(design.c_str() + at + 8);
}

struct FakePorts : RunPorts {
  std::vector<std::string> commands;  // "load Printer A"
  struct Print {
    std::string device;
    fs::path bitmap;
    int quality;
    std::string label;  // the bitmap's content at the print call
  };
  std::vector<Print> prints;
  std::deque<int> printResults;  // results to give before sessions
  int nextSession = 100;
  bool robotsManagerStarts = true;
  bool trayWatchWaits = false;
  std::vector<std::string> trayWatches;
  int renders = 0;
  std::deque<bool> renderFails;  // per rendering, front first
  std::vector<std::string> userLines, diagLines;
  std::vector<std::pair<char, bool>> driveWatchMarks;

  bool robotCommand(const std::string& verb, const std::string& target) override {
    commands.push_back(verb + " " + target);
    return robotsManagerStarts;
  }
  int print(const std::string& device, const fs::path& bitmap, int quality) override {
    prints.push_back({device, bitmap, quality, readText(bitmap)});
    if (!printResults.empty()) {
      const int result = printResults.front();
      printResults.pop_front();
      return result;
    }
    return nextSession++;
  }
  // Like the renderer: the label "label <counter>" beside the design, and
  // the advanced copy with the next counter; each put in place whole.
  void render(const fs::path& design, const fs::path& mergeFieldFile, RenderDone done) override {
    ++renders;
    const bool fails = !renderFails.empty() && renderFails.front();
    if (!renderFails.empty()) renderFails.pop_front();
    const std::string fields = mergeFieldFile.empty() ? "" : readText(mergeFieldFile);
    QTimer::singleShot(0, [design, fields, fails, done] {
      labels::RenderRun run;
      run.bitmap = labels::renderedBitmapPath(design);
      if (fails) {
        run.status = labels::RenderRun::Status::Failed;
        run.exitCode = labels::kRenderCannotOpen;
        run.message = "the label design does not open";
      } else {
        const int counter = counterOf(readText(design));
        plat::atomicReplace(run.bitmap, "BMlabel " + std::to_string(counter) + fields);
        plat::atomicReplace(labels::advancedCopyPath(design), fakeDesign(counter + 1));
        run.status = labels::RenderRun::Status::Rendered;
        run.exitCode = 0;
      }
      done(run);
    });
  }
  bool startTrayWatch(int, const std::string& device) override {
    trayWatches.push_back(device);
    return trayWatchWaits;
  }
  void setDriveWatchOff(char letter, bool off) override {
    driveWatchMarks.emplace_back(letter, off);
  }
  void userLog(const std::string& text) override { userLines.push_back(text); }
  void diagLog(const std::string& text) override { diagLines.push_back(text); }

  std::size_t count(const std::string& prefix) const {
    std::size_t n = 0;
    for (const auto& c : commands) n += c.rfind(prefix, 0) == 0;
    return n;
  }
  bool logged(const std::string& part) const {
    for (const auto& l : userLines)
      if (l.find(part) != std::string::npos) return true;
    for (const auto& l : diagLines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
};

// Sets VELMORA_TIME_SCALE for one test, so the limits of the run pass in
// milliseconds.
class TimeScale {
 public:
  explicit TimeScale(const char* scale) {
    const char* old = std::getenv("VELMORA_TIME_SCALE");
    if (old) old_ = old;
    setenv("VELMORA_TIME_SCALE", scale, 1);
  }
  ~TimeScale() { setenv("VELMORA_TIME_SCALE", old_.c_str(), 1); }

 private:
  std::string old_ = "0.01";
};

class RunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testenv::qtApp();
    folder = testenv::root() / "Temp";
    fs::create_directories(folder);
  }

  // A run over `printers` (or the writers of a "Writer only" robot) whose
  // printer type is `type`, with one cover per entry of `covers`.
  void start(const std::vector<std::string>& printers, int type, const std::vector<Cover>& covers,
             const std::vector<std::string>& writers = {}, bool writerOnly = false) {
    run = std::make_unique<PrintRun>(ports);
    run->answerGrace = 0ms;
    run->setTempFolder(folder, "Fennic1");
    run->setCaption("OrvanePro3:Fennic1");
    run->setAutoloader("20240101000001");
    run->BuildSlots(writers, printers, writerOnly);
    run->setPrinterType(type);
    run->setJobRows(covers);
    QObject::connect(run.get(), &PrintRun::emptyLoaderQuestion, [this] { ++questions; });
    QObject::connect(run.get(), &PrintRun::runError,
                     [this](RunError e, const QString&) { errors.push_back(e); });
    QObject::connect(run.get(), &PrintRun::closeRequested, [this] { ++closes; });
    run->btnProcessClick();
    settle();
  }

  // A bitmap cover of `copies` discs.
  Cover bitmapCover(int copies, int quality = 2) {
    const fs::path file = folder.parent_path() / ("cover" + std::to_string(++coverFiles) + ".bmp");
    plat::atomicReplace(file, "BM picture " + std::to_string(coverFiles));
    return Cover{file.string(), std::to_string(copies), "", quality};
  }
  // A label design with a counter starting at `counter`.
  Cover designCover(int copies, int counter = 1) {
    const fs::path file = folder.parent_path() / ("label" + std::to_string(++coverFiles) + ".jvd");
    plat::atomicReplace(file, fakeDesign(counter));
    return Cover{file.string(), std::to_string(copies), "", 2};
  }

  // Until queued work (renderings, the unload timer) has run (see
  // pumpUntilIdle).
  void settle() { ASSERT_TRUE(testenv::pumpUntilIdle()); }

  void answer(const std::string& verb, const std::string& device, const std::string& result = "OK",
              const std::string& info = " ") {
    run->HandleRobotResult(plat::makeNotify("Autoloader", device, verb, result, info));
    settle();
  }
  void printEnd(int session, int value = ZR_PRN_COMPLETED) {
    run->PrintCallback(session, ZR_PRN_MSG_END, value);
    settle();
  }
  int lastSession() const { return ports.nextSession - 1; }

  // One disc of a direct printer from its load answer to its unload answer.
  void cycle(const std::string& printer) {
    answer("load", printer);
    printEnd(lastSession());
    answer("unload", printer);
  }

  int rowStatus(int row = 0) const { return run->jobRows().at(row).status; }

  fs::path folder;
  FakePorts ports;
  std::unique_ptr<PrintRun> run;
  int coverFiles = 0;
  int questions = 0;
  int closes = 0;
  std::vector<RunError> errors;
};

}  // namespace runtest
