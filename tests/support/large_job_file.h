// A job file larger than the job file codec's line cap, its lines each short,
// for the tests of the readers that take a job of any size a line at a time.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace testenv {

// 8-bit text: the `head` lines, DATA lines (of files that need not exist)
// until the file holds more than `bytes`, then the `tail` lines.
inline void writeLargeJobFile(const std::filesystem::path& path,
                              const std::vector<std::string>& head, std::uintmax_t bytes,
                              const std::vector<std::string>& tail) {
  std::string block;
  while (block.size() < (1u << 20)) block += "DATA=folder/file.dat</src/folder/file.dat\r\n";
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (const std::string& line : head) out << line << "\r\n";
  for (std::uintmax_t written = 0; written <= bytes; written += block.size()) out << block;
  for (const std::string& line : tail) out << line << "\r\n";
  ASSERT_TRUE(out.flush()) << path;
}

}  // namespace testenv
