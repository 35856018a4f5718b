// The job states of the queue manager: the code a job record carries in
// nStatus, the text the job lists show for it, and the job picture (the
// picture index equals the code).
#pragma once

#include <cstdint>
#include <string_view>

namespace kestrin {

enum class JobStatus : std::int32_t {
  Waiting = 0,     // queued on an online robot; starts when the robot is free
  Processing = 1,  // the robot's current job
  OutOfDiscs = 2,  // the input bin was empty at a load; waits for Continue
  Pending = 3,     // held: robot offline, canceled before its start, or a failed command
  Finished = 4,    // all copies done (or stopped); moves to the history
  Canceling = 5,   // canceled while discs were in the robot
  Aborted = 6,     // ended by the engine (unknown job type, watchdog)
};

inline constexpr int kJobStatusCount = 7;

// "Waiting", "Processing", "Out of Discs", "Pending", "Finished", "Canceling",
// "Aborted"; an empty text for a code outside 0..6.
std::string_view jobStatusText(std::int32_t code);
inline std::string_view jobStatusText(JobStatus status) {
  return jobStatusText(static_cast<std::int32_t>(status));
}

// Code of a status text, -1 when the text names no status.
std::int32_t jobStatusCode(std::string_view text);

}  // namespace kestrin
