// Text helpers the job engine's source files share (internal to the engine).
#pragma once

#include <cstdio>
#include <string>

namespace kestrin {

// The engine's line format helper: printf-style into a std::string. A line
// longer than the buffer is cut, as every log line of the engine is short.
template <typename... Args>
std::string format(const char* pattern, const Args&... args) {
  char buffer[1024];
  std::snprintf(buffer, sizeof buffer, pattern, args...);
  return buffer;
}

}  // namespace kestrin
