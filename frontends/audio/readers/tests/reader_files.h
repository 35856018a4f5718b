// What the readers' tests share: a file of given bytes in the test's folder,
// and texts printed readably.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "frontends/audio/readers/tests/audio_bytes.h"
#include "platform/core/text.h"
#include "tests/support/test_env.h"

namespace readertest {

namespace fs = std::filesystem;
using namespace audiobytes;

inline fs::path fileOf(const std::string& name, const std::string& bytes) {
  const fs::path path = testenv::root() / name;
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

inline std::string utf8(const std::u16string& text) { return plat::utf16ToUtf8(text); }

// One second of MPEG-1 Layer III at 128 kbit/s and 44100 Hz (39 frames of
// 417 bytes: 39 x 1152 / 44100 = 1.02 s).
inline std::string oneSecondOfMp3() { return frames(Mpeg{}, 39); }

}  // namespace readertest
