// Copies disc trees as the disc-to-hard-disk program does, one thread per
// writer: brenlo_copy SOURCE TARGET [SOURCE TARGET ...]. Each target folder
// must exist. Exits 1 when a copy failed.
#include <cstdio>
#include <thread>
#include <vector>

#include "frontends/single/brenlo/tree_copy.h"

int main(int argc, char** argv) {
  if (argc < 3 || argc % 2 == 0) {
    std::fprintf(stderr, "usage: brenlo_copy SOURCE TARGET [SOURCE TARGET ...]\n");
    return 2;
  }
  std::vector<std::thread> writers;
  std::vector<char> ok(std::size_t(argc / 2), 0);
  for (int i = 1; i + 1 < argc; i += 2)
    writers.emplace_back([&, i] {
      ok[std::size_t(i / 2)] = brenlo::CopyTree({argv[i], argv[i + 1], true, nullptr, nullptr,
                                                 [](const std::string& line) {
                                                   std::fprintf(stderr, "%s\n", line.c_str());
                                                 }});
    });
  for (std::thread& writer : writers) writer.join();
  for (char copied : ok)
    if (!copied) return 1;
  return 0;
}
