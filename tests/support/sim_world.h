// The simulated world as tests set it up: the default world of
// `velmora-sim init` (robot 1, Writer-Printer, writers E: and F:, printer 1,
// input bin 1 and output bin 1), without discs, and the moves that put discs
// where a test wants them.
#pragma once

#include <string_view>

#include "devices/sim/world.h"

namespace testenv {

inline const sim::Place kInputBin = sim::Place::inputBin(1, 1);
inline const sim::Place kOutputBin = sim::Place::outputBin(1, 1);
inline const sim::Place kReject = sim::Place::reject(1);

// A new default world in $VELMORA_SIM, replacing any world there (throws
// when none can be made, which ends the test failed), with a drive outside
// the robot for each letter of `localDrives` ("G").
sim::World freshWorld(std::string_view localDrives = {});

// Puts `count` new discs of a type (a velmora-sim name such as "dvd-r") on
// top of input bin 1: blank, or recorded with one closed data session.
void addBlankDiscs(const sim::World& world, int count, std::string_view type = "dvd-r");
void addRecordedDiscs(const sim::World& world, int count, std::string_view type = "dvd-r");

// Moves the top disc of input bin 1 into writer `letter`, as a robot loads.
void loadWriter(const sim::World& world, char letter);
// Puts `medium` on input bin 1 and loads it into writer `letter`.
void putInWriter(const sim::World& world, const sim::Medium& medium, char letter = 'E');

}  // namespace testenv
