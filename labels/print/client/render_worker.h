// Runs the label renderer away from the main thread: each rendering on a
// thread of its own (bounded by the renderer's time-out, started in the
// working folder given), its result handed to the thread that owns this
// object (also when no renderer is installed: an empty path, answered
// NotStarted). Destroying the worker waits for the
// renderings still running; their results are dropped.
#pragma once

#include <QObject>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "labels/render/client/render_run.h"

namespace labels {

class RenderWorker : public QObject {
  Q_OBJECT
 public:
  using Done = std::function<void(const RenderRun&)>;

  explicit RenderWorker(QObject* parent = nullptr);
  ~RenderWorker() override;

  void render(const std::filesystem::path& renderer, const std::filesystem::path& design,
              const std::filesystem::path& mergeFieldFile, Done done,
              std::chrono::milliseconds timeout = kRenderTimeout,
              const std::filesystem::path& workingFolder = {});

 private:
  struct Job {
    std::thread thread;
    std::shared_ptr<bool> finished;
  };
  void joinFinished();

  std::mutex mutex_;
  std::vector<Job> jobs_;
};

}  // namespace labels
