// DVD-Video content made and read by outside programs; see authored_dvd.h.
#include "tests/support/authored_dvd.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/support/test_env.h"

namespace testenv {

namespace fs = std::filesystem;

// Makes and reads DVD-Video by running outside programs, with a non-zero exit status recorded as a
// test failure. A stream from ffmpeg goes to dvdauthor, which builds the folder; an image can be
// mirrored back to files by dvdbackup, or its title lines taken from lsdvd. The checks are
// EXPECTs, so a function runs on after a failure and still returns a value.
fs::path authorDvdVideo(const fs::path& folder, int seconds) {
  fs::create_directories(folder);
  // The stream lies beside the folder, not in it, so it never becomes part of the disc's tree:
  // /t/dvd gives /t/dvd.mpg.
  const fs::path mpeg = folder.parent_path() / (folder.filename().string() + ".mpg");
  const auto encoded =
      run("/usr/bin/ffmpeg",
          {"-loglevel", "error", "-f", "lavfi", "-i", "testsrc=size=720x576:rate=25", "-f", "lavfi",
           "-i", "sine=frequency=440:sample_rate=48000", "-t", std::to_string(seconds), "-target",
           "pal-dvd", "-y", mpeg.string()},
          std::chrono::seconds(120));
  EXPECT_EQ(encoded.exitCode, 0) << encoded.err;
  const auto authored = run("/usr/bin/env",
                            {"LC_ALL=C.UTF-8", "VIDEO_FORMAT=PAL", "/usr/bin/dvdauthor", "-o",
                             folder.string(), "-t", mpeg.string()},
                            std::chrono::seconds(120));
  EXPECT_EQ(authored.exitCode, 0) << authored.err;
  // The second run writes the disc's own table of contents, so it must follow the run that wrote
  // the title set.
  const auto table =
      run("/usr/bin/env",
          {"LC_ALL=C.UTF-8", "VIDEO_FORMAT=PAL", "/usr/bin/dvdauthor", "-o", folder.string(), "-T"},
          std::chrono::seconds(120));
  EXPECT_EQ(table.exitCode, 0) << table.err;
  fs::remove(mpeg);
  return folder;
}

fs::path mirrorDvdVideo(const fs::path& image, const fs::path& into) {
  fs::create_directories(into);
  const auto mirrored =
      run("/usr/bin/dvdbackup", {"-M", "-n", "MIRROR", "-i", image.string(), "-o", into.string()},
          std::chrono::seconds(120));
  EXPECT_EQ(mirrored.exitCode, 0) << mirrored.out << mirrored.err;
  const fs::path videoTs = into / "MIRROR" / "VIDEO_TS";
  EXPECT_TRUE(fs::is_directory(videoTs)) << mirrored.out << mirrored.err;
  return fs::is_directory(videoTs) ? videoTs : fs::path();
}

std::string dvdTitles(const fs::path& image) {
  const auto listed = run("/usr/bin/lsdvd", {image.string()}, std::chrono::seconds(60));
  EXPECT_EQ(listed.exitCode, 0) << listed.err;
  std::istringstream lines(listed.out);
  std::string out;
  // A search from position 0 can match only at the line's start, so a "Disc Title: " line is
  // dropped although it contains the same words.
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("Title: ", 0) == 0) out += line + "\n";
  return out;
}

}  // namespace testenv
