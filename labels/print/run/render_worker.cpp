// The label renderer away from the main thread (see render_worker.h).
#include "labels/print/run/render_worker.h"

namespace fennic {

// Runs each label rendering on a thread of its own and hands the result back through the worker's
// event loop, so done runs on the worker's thread, not the rendering one. Threads whose result was
// delivered are joined at the next render, the rest in the destructor.
RenderWorker::RenderWorker(QObject* parent) : QObject(parent) {}

// Waits for renderings still under way, since their threads use this object; a result still queued
// then is dropped and its done is not called.
RenderWorker::~RenderWorker() {
  std::vector<Job> jobs;
  {
    std::lock_guard lock(mutex_);
    jobs.swap(jobs_);
  }
  for (Job& job : jobs) job.thread.join();
}

void RenderWorker::joinFinished() {
  std::lock_guard lock(mutex_);
  for (auto it = jobs_.begin(); it != jobs_.end();) {
    // The flag is set by the delivered result, so this join waits at most for a thread's last
    // steps, not for a rendering.
    if (*it->finished) {
      it->thread.join();
      it = jobs_.erase(it);
    } else {
      ++it;
    }
  }
}

void RenderWorker::render(const std::filesystem::path& renderer,
                          const std::filesystem::path& design,
                          const std::filesystem::path& mergeFieldFile, Done done,
                          std::chrono::milliseconds timeout,
                          const std::filesystem::path& workingFolder) {
  joinFinished();
  auto finished = std::make_shared<bool>(false);
  std::lock_guard lock(mutex_);
  jobs_.push_back(Job{std::thread([this, renderer, design, mergeFieldFile, timeout, workingFolder,
                                   finished, done = std::move(done)] {
                        const labels::RenderRun run = labels::runLabelRenderer(
                            renderer, design, mergeFieldFile, timeout, workingFolder);
                        QMetaObject::invokeMethod(
                            this,
                            [done, run, finished] {
                              *finished = true;
                              // Runs after the flag is set, so a done that calls render again has
                              // this job's thread joined there.
                              done(run);
                            },
                            Qt::QueuedConnection);
                      }),
                      finished});
}

}  // namespace fennic
