// The job engine's view of the queue manager: the sibling programs by their
// paths, the printer library and the label renderer, the logs, the
// listeners, and the frame's drive and tray watches.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "labels/print/client/printer_library.h"
#include "labels/print/client/render_worker.h"
#include "platform/core/process.h"
#include "platform/mailbox/caller_senders.h"
#include "queue/engine/engine_ports.h"

namespace kestrin {

class QueueManager;

class ManagerPorts : public EnginePorts {
 public:
  explicit ManagerPorts(QueueManager& manager);

  std::string caption() const override;
  bool startTool(Tool tool, const std::vector<std::string>& args, bool hidden,
                 std::string* error) override;
  int startWorker(Tool tool, const std::vector<std::string>& args, bool hidden, std::string* error,
                  std::function<void()> exited) override;
  void stopWorker(int id) override;
  bool toolInstalled(Tool tool) const override;
  bool robotsManagerRunning() const override;
  void takeDeliveredMessages() override;
  void userLog(std::string_view text) override;
  void diagLog(std::string_view text) override;
  void sharedLog(std::string_view text) override;
  void sendToListeners(const plat::NotifyMessage& record) override;
  void setDriveWatchOff(char letter, bool off) override;
  bool driveWatchOff(char letter) const override;
  void startDriveWatch() override;
  bool startTrayWatch(int driveCommand, const std::string& drive) override;
  int testDriveTray(char letter) override;
  std::optional<bool> discInDrive(char letter) const override;
  bool driveReadyAtOnce(char letter) const override;
  std::optional<bool> discInClosedDrive(char letter) override;
  void jobChanged(int jobId) override;
  void writerProgress(char driveLetter, std::string_view text) override;
  void cancelLabelPrint(int session) override;
  int printLabel(const std::string& device, const std::filesystem::path& bitmap,
                 int quality) override;
  void renderLabel(const std::filesystem::path& design, const std::filesystem::path& mergeFieldFile,
                   const std::filesystem::path& workingFolder, RenderDone done) override;
  void printProgress(const std::string& robotId, int session, int percent) override;
  int printerType(const std::string& device) const override;
  std::string labelProblem(const std::filesystem::path& bitmap,
                           std::stop_token stop) const override;
  std::string printerProblem(const std::string& device) const override;

 private:
  std::filesystem::path toolPath(Tool tool) const;
  // A command for the robots manager that runs: handed straight to its
  // mailbox on a sender thread (false when none runs: it is started).
  bool handToRobotsManager(const std::filesystem::path& path, const std::vector<std::string>& args);
  // Starts the robots manager with a command, its process watched: a start
  // under way counts as a running robots manager.
  plat::StartResult startRobotsManager(const std::filesystem::path& path,
                                       const std::vector<std::string>& args);

  QueueManager& manager_;
  // Ends with the ports: a start still owed on the main thread is dropped.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  plat::mailbox::CallerSenders robotCommands_;
  // The robots manager processes this program started that have not ended:
  // a start that hands its command over ends at once, one that became the
  // robots manager lasts as long as it runs (counted down on a watcher
  // thread, which may outlive the ports).
  std::shared_ptr<std::atomic<int>> robotsManagerStarts_ = std::make_shared<std::atomic<int>>(0);
  labels::PrinterLibrary printer_;
  labels::RenderWorker renderer_;
};

}  // namespace kestrin
