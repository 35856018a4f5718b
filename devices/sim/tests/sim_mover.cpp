// Test helper: moves discs between the places of robot 1 of the world in
// $VELMORA_SIM, at random, a given number of times (or until killed).
// Usage: sim-mover MOVES SEED. Prints "moved N" at the end.
#include <cstdio>
#include <random>

#include "devices/sim/world.h"
#include "platform/core/text.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const auto moves = plat::parseNumber<long>(argv[1]);
  const auto seed = plat::parseNumber<unsigned>(argv[2]);
  if (!moves || !seed) return 2;
  std::mt19937 random(*seed);
  std::string error;
  const auto world = sim::World::open(&error);
  if (!world) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  using sim::Place;
  const Place places[] = {Place::inputBin(1, 1), Place::outputBin(1, 1), Place::writer('E'),
                          Place::writer('F'),    Place::printer(1, 1),   Place::reject(1)};
  std::uniform_int_distribution<int> pick(0, 5);
  long moved = 0;
  for (long i = 0; *moves < 0 || i < *moves; ++i) {
    const sim::MoveResult r = world->move(places[pick(random)], places[pick(random)]);
    if (r == sim::MoveResult::Ok) ++moved;
    if (r == sim::MoveResult::Failed || r == sim::MoveResult::LockTimeout) {
      std::fprintf(stderr, "move failed\n");
      return 1;
    }
  }
  std::printf("moved %ld\n", moved);
  return 0;
}
