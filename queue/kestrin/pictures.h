// The pictures of the queue manager's lists: a robot entry's (History, or
// the robot's model group, online or offline) and a job row's (its state).
#pragma once

#include <QIcon>

#include "queue/model/queue_data.h"

namespace kestrin {

// By the entry's picture number: 0 History; then online (odd) and offline
// (even) pairs: 1 and 2 any other robot, 3 and 4 Veskor and Ambrel, 5 and 6
// Pordel and Hollaby, 7 and 8 TG71A, 9 and 10 TG71C.
QIcon robotPicture(const RobotQueue& robot);

// By the job's state code, in every list (History rows show whether the job
// finished, was canceled by the user or was aborted).
QIcon jobPicture(const Job& job);

}  // namespace kestrin
