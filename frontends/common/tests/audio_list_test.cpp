// The audio list file of grabbed WAVs, byte for byte.
#include "frontends/common/audio_list.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/files.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

// Builds the expected list bytes by hand and compares them with what writeAudioList() and
// audioListBytes() give. The helper puts a zero byte after each character, which is UTF-16LE for
// ASCII only.
std::string utf16(const std::string& ascii) {
  std::string out;
  for (char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

}  // namespace

TEST(AudioList, ListsTheWavesUpToTheFirstMissingOneInUtf16WithCrLf) {
  const fs::path temp = testenv::root() / "Temp";
  fs::create_directories(temp);
  // Track 7 is left out, so 8 to 12 exist but must not be listed.
  for (int n = 1; n <= 12; ++n)
    if (n != 7) std::ofstream(temp / ("CDDA_" + std::to_string(n) + ".wav")) << "RIFF";
  const fs::path list = temp / "CDDA.audiocd";
  std::string error;
  const auto lines = single::writeAudioList(list, temp, "CDDA", &error);
  ASSERT_TRUE(lines) << error;
  EXPECT_EQ(*lines, 6);
  std::string expected = "\xFF\xFE";
  for (int n = 1; n <= 6; ++n)
    expected += utf16("AUDIOPATH=" + (temp / ("CDDA_" + std::to_string(n) + ".wav")).string() +
                      "\r\n");
  EXPECT_EQ(plat::readFile(list).value_or(""), expected);

  // Written anew: a second master with one track replaces the list.
  ASSERT_TRUE(single::writeAudioList(list, temp, "Other", &error));
  // No "Other_1.wav" exists, so the byte order mark alone remains.
  EXPECT_EQ(plat::readFile(list).value_or(""), "\xFF\xFE");
  EXPECT_FALSE(single::writeAudioList(temp / "missing" / "x.audiocd", temp, "CDDA"));
}

TEST(AudioList, CarriesPathsBeyondAsciiAsUtf16) {
  const auto bytes = single::audioListBytes({fs::path("/tmp/Dür_1.wav")});
  // "ü" is U+00FC, the bytes FC 00. The zero is added as a char, since a string literal would end
  // at it.
  EXPECT_EQ(bytes, std::string("\xFF\xFE") + utf16("AUDIOPATH=/tmp/D") + "\xFC" + '\0' +
                       utf16("r_1.wav\r\n"));
}
