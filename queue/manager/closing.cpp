// Closing rules and the tray: the first close of a shown window sends the
// program to the tray; a close while in the tray, and "Exit", end it after
// asking once for every job that holds its robot; a window shown again (a
// second start, a new job, the tray) leaves the tray, so the next close goes
// to the tray again.
#include "queue/manager/queue_manager.h"

namespace kestrin {

bool QueueManager::mayClose(const ExitQuestion& ask) {
  if (ShowWindows && !bExitConfirmed) {
    if (!bTrayMinimised) {
      goToTray();
      return false;
    }
    // Nothing shows any more: a close request ends the program, but never
    // behind the back of a running job.
    if (!runningJobsConfirmed(ask, false)) return false;
  }
  bExitConfirmed = true;
  close();
  return true;
}

bool QueueManager::popExitClick(const ExitQuestion& ask) {
  if (!runningJobsConfirmed(ask, true)) return false;
  bExitConfirmed = true;
  ViewMode = 2;
  close();
  return true;
}

void QueueManager::goToTray() {
  bMinimisedByClose = true;
  bTrayMinimised = true;
  ViewMode = 1;
  emit trayRequested();
}

void QueueManager::TrayIcon1Restore() {
  bMinimisedByClose = false;
  bTrayMinimised = false;
}

// Asks once per running job, robots in list order. The question may take a
// while: a job that ended meanwhile is not asked about.
bool QueueManager::runningJobsConfirmed(const ExitQuestion& ask, bool showRefusedRobot) {
  for (const std::uint64_t serial : runningJobs()) {
    const Job* job = queues_.findJobBySerial(serial);
    if (!job) continue;
    const JobStatus status = job->rec.status();
    if (status != JobStatus::Processing && status != JobStatus::OutOfDiscs &&
        status != JobStatus::Canceling)
      continue;
    if (ask(*job)) continue;
    if (showRefusedRobot) {
      if (const Job* still = queues_.findJobBySerial(serial)) selectRobot(still->robotId);
      showView(ViewRequest::Advanced);
    }
    return false;
  }
  return true;
}

}  // namespace kestrin
