// Time of reading INI files with many sections, per number of sections: the
// reader itself (parse, list the sections, read a key of each), the drive map
// over a drives.ini of that many sections, and a simulated disc's medium.ini.
// Each reports its complexity against N; linear is what the readers promise
// (a 500 KB drives.ini must not keep a tool waiting).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/common/peak_memory.h"
#include "devices/drives/drives.h"
#include "devices/sim/medium.h"
#include "platform/core/files.h"
#include "platform/core/ini.h"
#include "tests/support/isolated_folders.h"

namespace fs = std::filesystem;

namespace {

// N sections of three keys; every tenth section repeats an earlier name.
std::string manySections(std::int64_t n, const char* prefix) {
  std::string text;
  for (std::int64_t i = 0; i < n; ++i) {
    const std::int64_t id = i % 10 == 9 ? i / 2 : i;
    text += "[" + std::string(prefix) + std::to_string(id) + "]\nKind=optical\nDevice=/dev/sr" +
            std::to_string(i) + "\nProduct=P" + std::to_string(i) + "\n";
  }
  return text;
}

void BM_IniReadEverySection(benchmark::State& state) {
  const std::string text = manySections(state.range(0), "Section");
  for (auto _ : state) {
    const plat::IniFile ini = plat::IniFile::parse(text);
    std::size_t total = 0;
    for (const std::string& name : ini.sections()) total += ini.get(name, "Device").size();
    benchmark::DoNotOptimize(total);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_IniReadEverySection)->RangeMultiplier(4)->Range(1 << 8, 1 << 14)->Complexity();

void BM_DriveMapOfALargeDrivesIni(benchmark::State& state) {
  testenv::IsolatedFolders folders;
  plat::atomicReplace(plat::configFolder() / "drives.ini", manySections(state.range(0), "Z"));
  for (auto _ : state) benchmark::DoNotOptimize(drives::DriveMap::load());
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DriveMapOfALargeDrivesIni)->RangeMultiplier(4)->Range(1 << 8, 1 << 14)->Complexity();

void BM_MediumOfManySections(benchmark::State& state) {
  testenv::IsolatedFolders folders;
  const fs::path disc = folders.root() / "disc";
  fs::create_directories(disc);
  plat::atomicReplace(disc / "medium.ini", "[Disc]\nType=2\nTracks=1\n[Track1]\nStart=0\nEnd=10\n" +
                                               manySections(state.range(0), "Other"));
  for (auto _ : state) benchmark::DoNotOptimize(sim::readMedium(disc));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_MediumOfManySections)->RangeMultiplier(4)->Range(1 << 8, 1 << 14)->Complexity();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  bench::printPeakMemory();
  return 0;
}
