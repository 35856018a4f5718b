// The time scale: every interval, time-out and pause the programs use goes
// through scaled(), which multiplies it by VELMORA_TIME_SCALE (default 1).
// Tests and the demo run the suite faster with a small scale; the programs'
// own numbers stay as written.
#pragma once

#include <chrono>

namespace plat {

// The factor from VELMORA_TIME_SCALE; 1 when unset or not a positive number.
double timeScale();

// `ms` times the scale, at least 1 ms when `ms` is positive.
std::chrono::milliseconds scaled(long long ms);
int scaledMs(long long ms);

}  // namespace plat
