// Running the Qt event loop of a test until what it waits for is done.
#pragma once

#include <chrono>

namespace testenv {

// Runs the event loop until it has nothing left to do: a pass that hands out
// no event (the further ticks of a QTimer that keeps ticking or re-arms
// itself do not count),
// made when every timer of at most `shortTimer` started before it has come
// due (the programs' chains of one-shot timers, scaled by the tests' time
// scale, are that short). Load only delays that pass, it cannot skip a
// step, so what a test asserts after it has happened, or will not. Work done
// on other threads is not seen: wait for its result instead. False when
// the loop is still busy after `limit`.
bool pumpUntilIdle(std::chrono::milliseconds shortTimer = std::chrono::milliseconds(5),
                   std::chrono::milliseconds limit = std::chrono::seconds(20));

}  // namespace testenv
