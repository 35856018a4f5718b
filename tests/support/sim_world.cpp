// The simulated world as tests set it up (see sim_world.h).
#include "tests/support/sim_world.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace testenv {
namespace {

// An unknown name fails the test but does not end it: the caller goes on with code 0.
int typeCode(std::string_view type) {
  const auto code = sim::discTypeByName(type);
  EXPECT_TRUE(code) << "no disc type " << type;
  return code.value_or(0);
}

}  // namespace

sim::World freshWorld(std::string_view localDrives) {
  std::vector<sim::WriterConfig> drives;
  for (const char letter : localDrives) drives.push_back(sim::localDrive(letter));
  std::string error;
  EXPECT_TRUE(sim::World::create(sim::worldFolder(), sim::defaultRobots(), drives, true, &error))
      << error;
  auto world = sim::World::open(&error);
  // Nothing of a test can go on without its world: the test ends failed.
  if (!world) throw std::runtime_error("no simulated world: " + error);
  // `*world` is not a plain local variable, so without std::move this return would ask for a copy
  // of the world.
  return std::move(*world);
}

void addBlankDiscs(const sim::World& world, int count, std::string_view type) {
  const int code = typeCode(type);
  // The bin may take fewer discs than asked, so the returned number is compared with `count` and a
  // shortfall fails the test.
  EXPECT_EQ(world.addDiscs(kInputBin, count, [&] { return sim::Medium::blankDisc(code); }), count);
}

void addRecordedDiscs(const sim::World& world, int count, std::string_view type) {
  const int code = typeCode(type);
  EXPECT_EQ(world.addDiscs(kInputBin, count, [&] { return sim::Medium::recordedDisc(code, 2048); }),
            count);
}

void loadWriter(const sim::World& world, char letter) {
  std::string error;
  EXPECT_EQ(world.move(kInputBin, sim::Place::writer(letter), nullptr, &error), sim::MoveResult::Ok)
      << error;
}

// The disc has to be in the bin first, because loadWriter names no disc and moves whatever the bin
// hands out. A failed step is recorded without throwing, so the caller's next lines still run.
void putInWriter(const sim::World& world, const sim::Medium& medium, char letter) {
  EXPECT_TRUE(world.addDisc(kInputBin, medium));
  loadWriter(world, letter);
}

}  // namespace testenv
