// Bytes as lowercase hexadecimal text: the host program reports the records it
// handles this way, and the tests compare against the same encoding.
#pragma once

#include <string>

namespace frametest {

inline std::string hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

}  // namespace frametest
