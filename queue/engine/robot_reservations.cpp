// The robots' reservations (see robot_reservations.h).
#include "queue/engine/robot_reservations.h"

#include <algorithm>

namespace kestrin {

bool RobotReservations::has(const std::vector<std::string>& list, const std::string& robotId) {
  return std::find(list.begin(), list.end(), robotId) != list.end();
}

// Removes every match; an id that is not listed leaves the list unchanged, so an unexpected answer
// does nothing here.
void RobotReservations::erase(std::vector<std::string>& list, const std::string& robotId) {
  list.erase(std::remove(list.begin(), list.end(), robotId), list.end());
}

void RobotReservations::sent(const std::string& robotId, bool reserve, Clock::time_point now) {
  // One time serves all robots and both kinds, so a newer command also restarts the wait that
  // checkReservations measures for older ones.
  lastSent_ = now;
  auto& onItsWay = reserve ? reserving_ : releasing_;
  // Listed once per kind, however often it is sent, so a single answer clears it.
  if (!has(onItsWay, robotId)) onItsWay.push_back(robotId);
}

bool RobotReservations::onItsWay(const std::string& robotId) const {
  return has(reserving_, robotId) || has(releasing_, robotId);
}

void RobotReservations::heldElsewhere(const std::string& robotId, Clock::time_point now,
                                      std::chrono::milliseconds first,
                                      std::chrono::milliseconds longest) {
  // A second call must not reach tried(), which would double a running interval, say from 5 s to
  // 10 s, and push the next try back.
  if (RetryBackoff& waiting = held_[robotId]; !waiting.waiting())
    waiting.tried(now, first, longest);
}

RobotReservations::Lost RobotReservations::lose(Clock::time_point now,
                                                std::chrono::milliseconds first,
                                                std::chrono::milliseconds longest) {
  Lost lost;
  lost.reserves.swap(reserving_);
  lost.releases.swap(releasing_);
  // Releases get no waiting here; checkReservations sends them again from the returned list.
  for (const std::string& id : lost.reserves) heldElsewhere(id, now, first, longest);
  return lost;
}

}  // namespace kestrin
