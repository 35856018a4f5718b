// The job engine's peers in the program: the frame's sibling program paths,
// mailbox listeners, user and day logs, drive watch and tray watch. The
// program creates one beside its frame and hands it to the engine.
#pragma once

#include <functional>
#include <string>

#include "queue/engine/engine_ports.h"

namespace frame {
class Frame;
}

namespace kestrin {

class FramePorts : public EnginePorts {
 public:
  // `userLine` receives each time-stamped user-log line for the window.
  FramePorts(frame::Frame& frame, std::function<void(const std::string&)> userLine = {});

  std::string caption() const override;
  bool startTool(Tool tool, const std::vector<std::string>& args, bool hidden,
                 std::string* error) override;
  void userLog(std::string_view text) override;
  void diagLog(std::string_view text) override;
  void sharedLog(std::string_view text) override;
  void sendToListeners(const plat::NotifyMessage& record) override;
  void setDriveWatchOff(char letter, bool off) override;
  bool driveWatchOff(char letter) const override;
  void startDriveWatch() override;
  bool startTrayWatch(int driveCommand, const std::string& drive) override;
  int testDriveTray(char letter) override;

  // Called by the engine with job and progress changes; the window sets them.
  std::function<void(int)> onJobChanged;
  std::function<void(int, std::string_view)> onWriterProgress;
  void jobChanged(int jobId) override {
    if (onJobChanged) onJobChanged(jobId);
  }
  void writerProgress(int writerNumber, std::string_view text) override {
    if (onWriterProgress) onWriterProgress(writerNumber, text);
  }

 private:
  frame::Frame& frame_;
  std::function<void(const std::string&)> userLine_;
};

}  // namespace kestrin
