// A helper for the cross-process registry test. `registry_worker ID ROUNDS`
// writes its own values and a shared value under "Stress" ROUNDS times, reads
// the shared value back each time and checks that it is whole: a payload that
// one writer wrote entirely. Prints what went wrong and exits 1 on any fault.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/core/text.h"
#include "platform/registry/registry.h"

namespace {

// The shared value of writer `id` in round `round`: a header and a long run
// of one byte, so a value mixed from two writes shows.
std::string payload(int id, int round) {
  std::string text = std::to_string(id);
  text += plat::numbered(":", round);
  text += ':';
  text.append(3000, static_cast<char>('A' + id));
  return text;
}

bool whole(const std::string& value) {
  const auto first = value.find(':');
  const auto second = value.find(':', first + 1);
  if (first == std::string::npos || second == std::string::npos) return false;
  const int id = std::atoi(value.substr(0, first).c_str());
  const int round = std::atoi(value.substr(first + 1, second - first - 1).c_str());
  return value == payload(id, round);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const int id = std::atoi(argv[1]);
  const int rounds = std::atoi(argv[2]);
  int faults = 0;
  for (int round = 0; round < rounds; ++round) {
    // Every worker creates the same keys at once, and one of its own.
    const auto key = plat::RegistryKey::create(plat::RegRoot::CurrentUser,
                                               plat::numbered("Stress\\Shared\\Sub", round % 4));
    const auto own =
        plat::RegistryKey::create(plat::RegRoot::CurrentUser, plat::numbered("STRESS\\Worker", id));
    if (!key || !own) {
      std::fprintf(stderr, "worker %d: create failed: %s\n", id, plat::registryError().c_str());
      ++faults;
      continue;
    }
    const std::string name = plat::numbered("R", round);
    if (!own->setString(name, payload(id, round)) || !own->setDword("Count", round + 1) ||
        !key->setBinary("Shared", payload(id, round))) {
      std::fprintf(stderr, "worker %d: write failed: %s\n", id, plat::registryError().c_str());
      ++faults;
    }
    const auto shared = key->getBinary("Shared");
    if (!shared || !whole(*shared)) {
      std::fprintf(stderr, "worker %d: shared value torn or missing\n", id);
      ++faults;
    }
    if (own->getString(name) != payload(id, round)) {
      std::fprintf(stderr, "worker %d: own value %s lost\n", id, name.c_str());
      ++faults;
    }
  }
  return faults == 0 ? 0 : 1;
}
