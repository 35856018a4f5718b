// Several processes use the registry at once: no write is lost, no value is
// seen half-written, and keys created by all of them at once exist once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/text.h"
#include "platform/registry/registry.h"
#include "tests/support/test_env.h"

using plat::RegistryKey;
using plat::RegRoot;

namespace {

// Whether a shared value is one worker's whole payload: "id:round:" and 3000
// bytes of the worker's letter (see registry_worker.cpp).
bool whole(const std::string& value) {
  const auto first = value.find(':');
  const auto second = first == std::string::npos ? first : value.find(':', first + 1);
  if (second == std::string::npos) return false;
  const int id = std::atoi(value.substr(0, first).c_str());
  return value.size() == second + 1 + 3000 &&
         value.find_first_not_of(static_cast<char>('A' + id), second + 1) == std::string::npos;
}

}  // namespace

TEST(RegistryProcesses, EightWritersLoseNothingAndTearNothing) {
  constexpr int kWorkers = 8;
  constexpr int kRounds = 100;
  // This process reads while the workers write.
  const auto shared = RegistryKey::create(RegRoot::CurrentUser, "Stress\\Shared\\Sub0");
  ASSERT_TRUE(shared);

  std::vector<testenv::RunResult> results(kWorkers);
  std::vector<std::thread> threads;
  for (int w = 0; w < kWorkers; ++w) {
    threads.emplace_back([&, w] {
      results[w] = testenv::run(REGISTRY_WORKER, {std::to_string(w), std::to_string(kRounds)},
                                std::chrono::seconds(120));
    });
  }
  int torn = 0;
  for (int i = 0; i < 200; ++i) {
    const auto value = shared->getBinary("Shared");
    if (value && !whole(*value)) ++torn;
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(torn, 0);

  for (int w = 0; w < kWorkers; ++w) {
    EXPECT_EQ(results[w].exitCode, 0) << "worker " << w << ": " << results[w].err;
    const auto own = RegistryKey::open(RegRoot::CurrentUser, plat::numbered("Stress\\Worker", w));
    ASSERT_TRUE(own) << w;
    EXPECT_EQ(own->getDword("count"), static_cast<std::uint32_t>(kRounds));
    for (int r = 0; r < kRounds; ++r) {
      const auto value = own->getString(plat::numbered("R", r));
      ASSERT_TRUE(value) << "worker " << w << " round " << r;
      std::string prefix = std::to_string(w);
      prefix += plat::numbered(":", r);
      prefix += ':';
      EXPECT_TRUE(value->starts_with(prefix));
    }
  }
  const auto stress = RegistryKey::open(RegRoot::CurrentUser, "Stress");
  ASSERT_TRUE(stress);
  EXPECT_EQ(stress->subkeyNames().size(), 1u + kWorkers);  // Shared, Worker0..7
  EXPECT_EQ(stress->openSubkey("Shared")->subkeyNames(),
            (std::vector<std::string>{"Sub0", "Sub1", "Sub2", "Sub3"}));
}
