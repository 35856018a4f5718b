// Waiting in the queue manager's in-process tests: the engine's pauses and
// the owner's timers are Qt timers, so the event loop runs while a test waits.
#pragma once

#include <chrono>

#include "tests/support/listener.h"
#include "tests/support/test_env.h"

namespace enginetest {

// Runs the event loop until `done` holds; false when 10 s passed first.
template <typename Condition>
bool settle(Condition done) {
  return testenv::waitFor(
      [&] {
        testenv::pumpEvents();
        return done();
      },
      std::chrono::seconds(10));
}

// Runs the event loop until it has nothing left to do (see
// testenv::pumpUntilIdle): every step the last action started has been
// taken, and every timer of up to `longestTimer` started before has had its
// turn. False when it is still busy after 20 s.
inline bool settleIdle(std::chrono::milliseconds longestTimer = std::chrono::milliseconds(5)) {
  return testenv::pumpUntilIdle(longestTimer);
}

}  // namespace enginetest
