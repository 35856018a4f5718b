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

// Runs the event loop for `ms` milliseconds.
inline void settleFor(int ms) { testenv::pumpEvents(std::chrono::milliseconds(ms)); }

}  // namespace enginetest
