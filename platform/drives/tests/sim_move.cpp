// Test helper: "load L" moves the top disc of robot 1's input bin 1 into
// writer L; "unload L" moves the disc in writer L onto output bin 1. Exits 0
// when the move was made.
#include <cstdio>
#include <string>

#include "devices/sim/world.h"

int main(int argc, char** argv) {
  if (argc != 3 || argv[2][0] == '\0') {
    std::fprintf(stderr, "usage: drives_sim_move load|unload LETTER\n");
    return 2;
  }
  std::string error;
  const auto world = sim::World::open(&error);
  if (!world) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const std::string verb = argv[1];
  const sim::Place writer = sim::Place::writer(argv[2][0]);
  const sim::MoveResult result =
      verb == "load" ? world->move(sim::Place::inputBin(1, 1), writer, nullptr, &error)
                     : world->move(writer, sim::Place::outputBin(1, 1), nullptr, &error);
  if (result != sim::MoveResult::Ok) {
    std::fprintf(stderr, "%s %s\n", std::string(sim::moveResultText(result)).c_str(),
                 error.c_str());
    return 1;
  }
  return 0;
}
