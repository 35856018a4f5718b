// The robots' reservations as the job engine keeps them: which robots have a
// Reserve or a Release on its way to the robots manager and when the last
// one went, and, per robot, the waiting for a robot that another program
// holds (tried again at growing intervals, see RetryBackoff).
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "queue/engine/retry_backoff.h"

namespace kestrin {

class RobotReservations {
 public:
  using Clock = std::chrono::steady_clock;

  // A Reserve (`reserve`) or a Release went for the robot.
  void sent(const std::string& robotId, bool reserve, Clock::time_point now);
  void reserveAnswered(const std::string& robotId) { erase(reserving_, robotId); }
  void releaseAnswered(const std::string& robotId) { erase(releasing_, robotId); }

  // A Reserve or Release of the robot is on its way.
  bool onItsWay(const std::string& robotId) const;
  bool releasing(const std::string& robotId) const { return has(releasing_, robotId); }
  bool anyOnItsWay() const { return !reserving_.empty() || !releasing_.empty(); }
  // When the last Reserve or Release went; none before the first.
  std::optional<Clock::time_point> lastSent() const { return lastSent_; }

  // The waiting for the robot while another program holds it.
  RetryBackoff& held(const std::string& robotId) { return held_[robotId]; }
  // Another program holds the robot: its waiting begins (once).
  void heldElsewhere(const std::string& robotId, Clock::time_point now,
                     std::chrono::milliseconds first, std::chrono::milliseconds longest);

  // The answers on their way will not come (the robots manager is gone):
  // nothing is on its way any more, the robots whose Reserve went wait to
  // be taken again. Returns the robots of each kind that were on their way.
  struct Lost {
    std::vector<std::string> reserves, releases;
  };
  Lost lose(Clock::time_point now, std::chrono::milliseconds first,
            std::chrono::milliseconds longest);

 private:
  static bool has(const std::vector<std::string>& list, const std::string& robotId);
  static void erase(std::vector<std::string>& list, const std::string& robotId);

  std::vector<std::string> reserving_;
  std::vector<std::string> releasing_;
  std::optional<Clock::time_point> lastSent_;
  std::map<std::string, RetryBackoff> held_;
};

}  // namespace kestrin
