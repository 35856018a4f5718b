// The peak resident memory of a benchmark's process, and of the programs it
// started and waited for, printed beside its times.
#pragma once

#include <sys/resource.h>

#include <cstdio>

namespace bench {

inline void printPeakMemory() {
  rusage self{}, children{};
  ::getrusage(RUSAGE_SELF, &self);
  ::getrusage(RUSAGE_CHILDREN, &children);
  std::printf("peak memory: this process %ld KB", self.ru_maxrss);
  if (children.ru_maxrss > 0)
    std::printf(", the largest program it waited for %ld KB", children.ru_maxrss);
  std::printf("\n");
}

}  // namespace bench
