// The label renderer away from the main thread (see render_worker.h).
#include "labels/print/client/render_worker.h"

#include <QTimer>

#include "platform/core/start_port.h"

namespace labels {

// Gives each rendering its own thread and calls Done on the thread that owns this object, always
// later through the event loop and never from inside render. The queued answer also marks the job
// finished; the next render that has a renderer joins the marked threads, and the destructor joins
// the rest.
RenderWorker::RenderWorker(QObject* parent) : QObject(parent) {}

RenderWorker::~RenderWorker() {
  std::vector<Job> jobs;
  {
    std::lock_guard lock(mutex_);
    jobs.swap(jobs_);
  }
  // The threads use this object to post their answers, so they must end before it goes. The join
  // is done without the lock, on the jobs swapped out above.
  for (Job& job : jobs) job.thread.join();
}

void RenderWorker::joinFinished() {
  std::lock_guard lock(mutex_);
  for (auto it = jobs_.begin(); it != jobs_.end();) {
    // The flag is set on the owner's thread after the rendering has posted its answer, so this
    // join hardly waits. A plain bool is enough as long as render is called on that thread too.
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
  if (renderer.empty()) {
    // Answered like every rendering: later, on this object's thread.
    QTimer::singleShot(0, this, [done = std::move(done)] {
      RenderRun run;
      run.message = "the label renderer Ulvic is not installed";
      done(run);
    });
    return;
  }
  // Must come before the lock below: it takes the same mutex, which is not recursive.
  joinFinished();
  auto finished = std::make_shared<bool>(false);
  // Shared, because either the thread's answer or the refusal further down needs the callback
  // after done has been moved from.
  auto answer = std::make_shared<Done>(std::move(done));
  std::lock_guard lock(mutex_);
  plat::ThreadStart started = plat::startThread(
      [this, renderer, design, mergeFieldFile, timeout, workingFolder, finished, answer] {
        const RenderRun run =
            runLabelRenderer(renderer, design, mergeFieldFile, timeout, workingFolder);
        QMetaObject::invokeMethod(
            this,
            [answer, run, finished] {
              *finished = true;
              (*answer)(run);
            },
            Qt::QueuedConnection);
      },
      "the label rendering");
  if (!started.started()) {
    // Refused by the system (after the retries): this rendering fails with
    // the reason, answered as every rendering is.
    QTimer::singleShot(0, this, [answer, why = started.error] {
      RenderRun run;
      run.message = why;
      (*answer)(run);
    });
    return;
  }
  jobs_.push_back(Job{std::move(started.thread), finished});
}

}  // namespace labels
