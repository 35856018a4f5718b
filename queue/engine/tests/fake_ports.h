// Fake peers of the job engine: every program start is recorded instead of
// run, logs are kept, the drive watch is a table, the tray waits only when a
// test says so (an unload then goes once the test reports the open tray).
#pragma once

#include <QTimer>
#include <array>
#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "frame/tray_watch.h"
#include "labels/render/client/render_outputs.h"
#include "platform/core/files.h"
#include "platform/core/process.h"
#include "queue/engine/engine_ports.h"
#include "suite/programs.h"
#include "tests/support/test_env.h"

namespace enginetest {

struct Started {
  kestrin::Tool tool;
  std::vector<std::string> args;
  // The value after a switch ("--action" -> "load"), empty when missing.
  std::string value(const std::string& option) const {
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
      if (args[i] == option) return args[i + 1];
    return {};
  }
};

class FakePorts : public kestrin::EnginePorts {
 public:
  std::string caption() const override { return suite::kQueueManagerCaption; }
  bool startTool(kestrin::Tool tool, const std::vector<std::string>& args, bool,
                 std::string* error) override {
    if (tool == missingTool) {
      if (error) *error = "not installed";
      return false;
    }
    started.push_back({tool, args});
    return true;
  }
  int startWorker(kestrin::Tool tool, const std::vector<std::string>& args, bool hidden,
                  std::string* error, std::function<void()> exited) override {
    if (!startTool(tool, args, hidden, error)) return 0;
    workerEnds.push_back(std::move(exited));
    return static_cast<int>(workerEnds.size());
  }
  void stopWorker(int id) override { stopped.push_back(id); }
  // The mailbox hands over what it acknowledged: a record a test holds back.
  void takeDeliveredMessages() override {
    if (onTakeDelivered) onTakeDelivered();
  }
  bool toolInstalled(kestrin::Tool tool) const override { return tool != missingTool; }
  bool robotsManagerRunning() const override { return managerRuns; }
  std::optional<bool> discInDrive(char letter) const override {
    return discIn[std::size_t(index(letter))];
  }
  // A drive whose tray is open tells only once it is closed (discInClosed).
  std::optional<bool> discInClosedDrive(char letter) override {
    const auto closed = discInClosed[std::size_t(index(letter))];
    return closed ? closed : discInDrive(letter);
  }
  // The last worker program started on a drive ends (its final record sent
  // or not).
  void endLastWorker() {
    if (!workerEnds.empty() && workerEnds.back()) workerEnds.back()();
  }
  void userLog(std::string_view text) override { user.emplace_back(text); }
  void diagLog(std::string_view text) override { diag.emplace_back(text); }
  void sharedLog(std::string_view text) override { shared.emplace_back(text); }
  void sendToListeners(const plat::NotifyMessage& record) override { sent.push_back(record); }
  void setDriveWatchOff(char letter, bool off) override { watchOff[index(letter)] = off; }
  bool driveWatchOff(char letter) const override { return watchOff[index(letter)]; }
  bool driveReadyAtOnce(char letter) const override { return readyAtOnce[index(letter)]; }
  void startDriveWatch() override { ++driveWatchStarts; }
  bool startTrayWatch(int command, const std::string&) override {
    return (unloadWaitsForTray && command == frame::kUnloadWriter) ||
           (rejectWaitsForTray && command == frame::kRejectWriter);
  }
  int testDriveTray(char) override { return trayMs; }

  // The printer library: every print is recorded with the text of its
  // bitmap; a session number, or `printResult` when that is negative.
  struct Print {
    std::string device, label;
    int session = 0;
  };
  void cancelLabelPrint(int session) override { canceledPrints.push_back(session); }
  int printLabel(const std::string& device, const std::filesystem::path& bitmap, int) override {
    if (printResult < 0) return printResult;
    prints.push_back({device, plat::readFile(bitmap).value_or("(no bitmap)"), nextSession});
    return nextSession++;
  }
  // The label renderer: a design holds its counter ("1"); a rendering writes
  // the label "label <n>" and the advanced design "<n + 1>" beside it, or
  // fails while `renderFails`. Its end comes later, on the event loop.
  void renderLabel(const std::filesystem::path& design, const std::filesystem::path&,
                   const std::filesystem::path&, RenderDone done) override {
    ++renders;
    labels::RenderRun run;
    run.bitmap = labels::renderedBitmapPath(design);
    const int counter = std::stoi(plat::readFile(design).value_or("0"));
    if (renderFails) {
      run.status = labels::RenderRun::Status::Failed;
      run.message = "the label design does not open";
    } else {
      plat::atomicReplace(run.bitmap, "label " + std::to_string(counter));
      plat::atomicReplace(labels::advancedCopyPath(design), std::to_string(counter + 1));
      run.status = labels::RenderRun::Status::Rendered;
      run.exitCode = 0;
    }
    QTimer::singleShot(0, [done = std::move(done), run] { done(run); });
  }

  // The printer library's verdict on a label bitmap.
  std::string labelProblem(const std::filesystem::path&, std::stop_token stop) const override {
    if (labelCheckWaits) {
      labelCheckStarted = true;
      labelCheckStopped =
          testenv::waitFor([&] { return stop.stop_requested(); }, std::chrono::seconds(20));
    }
    return labelProblemText;
  }
  // The printer library's verdict on a printer as named.
  std::string printerProblem(const std::string& device) const override {
    return device == printerMissing ? "printers.ini binds it to a queue the scheduler lacks" : "";
  }

  // The writers that print labels themselves ("E:" -> their type).
  int printerType(const std::string& device) const override {
    return device == printingWriter ? 4 : 0;
  }

  static int index(char letter) { return (letter & ~0x20) - 'A'; }

  // The robot commands ("load E:", "Reserve <id>") in order.
  std::vector<std::string> robotCommands() const {
    std::vector<std::string> list;
    for (const auto& s : started)
      if (s.tool == kestrin::Tool::Harnel)
        list.push_back(s.value("--action") + " " + s.value("--target"));
    return list;
  }
  int count(kestrin::Tool tool) const {
    int n = 0;
    for (const auto& s : started) n += s.tool == tool;
    return n;
  }
  bool userLogHas(const std::string& part) const {
    for (const auto& line : user)
      if (line.find(part) != std::string::npos) return true;
    return false;
  }

  kestrin::Tool missingTool = kestrin::Tool::Ulvic;
  std::vector<std::function<void()>> workerEnds;
  std::function<void()> onTakeDelivered;
  std::vector<int> stopped;
  bool managerRuns = true;
  std::array<std::optional<bool>, 26> discIn{};
  std::array<std::optional<bool>, 26> discInClosed{};
  std::vector<Started> started;
  std::vector<std::string> user, diag, shared;
  std::vector<plat::NotifyMessage> sent;
  std::array<bool, 26> watchOff{};
  std::array<bool, 26> readyAtOnce{};  // drives that take no settle pauses
  int driveWatchStarts = 0;
  bool unloadWaitsForTray = false;
  bool rejectWaitsForTray = false;
  std::atomic<int> trayMs{1500};
  std::vector<Print> prints;
  std::vector<int> canceledPrints;
  int nextSession = 1;
  int printResult = 0;
  int renders = 0;
  bool renderFails = false;
  std::string labelProblemText;
  // The check waits for its stop (bounded) and tells whether it came.
  bool labelCheckWaits = false;
  mutable std::atomic<bool> labelCheckStarted = false, labelCheckStopped = false;
  std::string printerMissing;  // the printer printerProblem() refuses
  std::string printingWriter;
};

}  // namespace enginetest
