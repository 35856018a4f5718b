// Speed of the registry store for what the programs do most: open a key by
// its full path and read a value, write a value, create an existing key path,
// list a robot's subkeys. Runs on a store of its own in a temporary
// configuration folder, never on the user's registry.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/common/peak_memory.h"
#include "platform/core/text.h"
#include "platform/registry/registry.h"
#include "tests/support/isolated_folders.h"

using plat::RegistryKey;
using plat::RegRoot;

namespace {

const std::string kRobot = "SOFTWARE\\Velmora Systems\\ZRRoboter\\20240101120000";

RegistryKey robotKey() {
  auto key = RegistryKey::create(RegRoot::CurrentUser, kRobot);
  if (!key) std::abort();
  return *key;
}

void BM_ReadStringFromOpenKey(benchmark::State& state) {
  const auto key = robotKey();
  key.setString("Model", "Velmora Robot 2000");
  for (auto _ : state) benchmark::DoNotOptimize(key.getString("model"));
}
BENCHMARK(BM_ReadStringFromOpenKey);

void BM_OpenPathAndReadDword(benchmark::State& state) {
  robotKey().setDword("Online", 1);
  for (auto _ : state) {
    const auto key = RegistryKey::open(RegRoot::CurrentUser, kRobot);
    benchmark::DoNotOptimize(key->getDword("Online"));
  }
}
BENCHMARK(BM_OpenPathAndReadDword);

void BM_WriteString(benchmark::State& state) {
  const auto key = robotKey();
  int n = 0;
  for (auto _ : state) key.setString("Status", (++n & 1) ? "Loading" : "Loaded");
}
BENCHMARK(BM_WriteString);

void BM_WriteBinary64K(benchmark::State& state) {
  const auto key = robotKey();
  const std::string bytes(64 * 1024, '\x5a');
  for (auto _ : state) key.setBinary("Blob", bytes);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 64 * 1024);
}
BENCHMARK(BM_WriteBinary64K);

void BM_CreateExistingPath(benchmark::State& state) {
  robotKey();
  for (auto _ : state)
    benchmark::DoNotOptimize(RegistryKey::create(RegRoot::CurrentUser, kRobot + "\\Writer1"));
}
BENCHMARK(BM_CreateExistingPath);

void BM_ListSubkeys(benchmark::State& state) {
  const auto key = robotKey();
  for (int i = 1; i <= 26; ++i) key.createSubkey(plat::numbered("Writer", i));
  for (auto _ : state) benchmark::DoNotOptimize(key.subkeyNames());
}
BENCHMARK(BM_ListSubkeys);

void BM_CreateAndDeleteTree(benchmark::State& state) {
  const auto key = robotKey();
  for (auto _ : state) {
    for (int i = 1; i <= 8; ++i)
      key.createSubkey(plat::numbered("Tree\\Writer", i))->setString("", "E:");
    key.deleteSubkeyTree("Tree");
  }
}
BENCHMARK(BM_CreateAndDeleteTree);

}  // namespace

int main(int argc, char** argv) {
  // Private folders (the registry store's among them), removed at the end.
  const testenv::IsolatedFolders folders;
  if (folders.root().empty()) return 2;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  bench::printPeakMemory();
  return 0;
}
