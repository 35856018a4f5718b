// INI files: language files, drives.ini, world.ini and a simulated disc's
// medium.ini, read through the one reader; every section and key is looked up,
// and the same bytes read as a simulated world's world.ini (its robots and
// the drives outside them) and as a disc's medium.ini.
#include "devices/sim/medium.h"
#include "devices/sim/world.h"
#include "platform/core/ini.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto ini = plat::IniFile::parse(fuzzinput::bytes(data, size));
  for (const std::string& section : ini.sections()) {
    for (const auto& [key, value] : ini.entries(section)) ini.get(section, key, "", 64);
  }
  const auto disc = fuzzinput::folder() / "disc";
  std::filesystem::create_directories(disc);
  fuzzinput::asFile("disc/medium.ini", fuzzinput::bytes(data, size));
  sim::readMedium(disc);
  const auto world = fuzzinput::folder() / "world";
  std::filesystem::create_directories(world);
  fuzzinput::asFile("world/world.ini", fuzzinput::bytes(data, size));
  if (const auto opened = sim::World::open(world)) {
    for (const sim::WriterConfig& drive : opened->drives()) opened->driveState(drive.letter);
  }
  return 0;
}
