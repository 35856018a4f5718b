// Discs with real contents; see disc_fixtures.h.
#include "tests/support/disc_fixtures.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/sim_world.h"
#include "tests/support/test_env.h"

namespace testenv {

namespace fs = std::filesystem;

// Puts discs with known contents on input bin 1 and reads track files back for comparison. For a
// data disc, a folder from smallTree goes through isoImageOf to addDataDisc; addAudioDisc makes
// its own patterns with audioTrackBytes. Both end in addWithTracks, which numbers the track files
// from 1, as trackBytesOf reads them.
std::string fileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::vector<std::string>> trackBytesOf(const sim::World& world, const sim::Place& place,
                                                   const std::string& type) {
  std::vector<std::vector<std::string>> discs;
  for (const sim::DiscRef& disc : world.discsIn(place)) {
    const auto medium = sim::readMedium(disc.folder);
    // Skipped discs leave no empty entry, so an index in the result counts matching discs, not
    // places in the stack. An unknown type name matches no disc.
    if (!medium || medium->type != sim::discTypeByName(type)) continue;
    std::vector<std::string> tracks;
    // A track file that cannot be read still adds an empty string, which keeps the later tracks at
    // their positions.
    for (int n = 1; n <= static_cast<int>(medium->tracks.size()); ++n)
      tracks.push_back(fileBytes(disc.folder / sim::trackFileName(n)));
    discs.push_back(tracks);
  }
  return discs;
}

fs::path smallTree(const fs::path& folder, int seed) {
  fs::create_directories(folder / "docs");
  std::ofstream(folder / "readme.txt") << "disc " << seed << "\n";
  // Both length and letter follow the seed: seed 2 gives 102000 times 'c'.
  std::ofstream(folder / "docs" / "data.bin") << std::string(100000 + seed * 1000, char('a' + seed));
  return folder;
}

std::string isoImageOf(const fs::path& tree, const std::string& label) {
  const fs::path iso = tree.parent_path() / (tree.filename().string() + ".iso");
  const auto r = run("/usr/bin/genisoimage",
                     {"-quiet", "-J", "-r", "-V", label, "-o", iso.string(), tree.string()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::string bytes = fileBytes(iso);
  fs::remove(iso);
  return bytes;
}

namespace {

int typeCode(const std::string& type) {
  const auto code = sim::discTypeByName(type);
  EXPECT_TRUE(code) << type;
  return code.value_or(0);
}

void addWithTracks(const sim::World& world, const sim::Medium& medium,
                   const std::vector<std::string>& tracks) {
  // The disc must be added first: only then is it the bin's top disc, whose folder takes the track
  // files.
  ASSERT_TRUE(world.addDisc(kInputBin, medium));
  const fs::path folder = world.topDisc(kInputBin)->folder;
  for (std::size_t i = 0; i < tracks.size(); ++i)
    std::ofstream(folder / sim::trackFileName(static_cast<int>(i) + 1), std::ios::binary)
        << tracks[i];
}

}  // namespace

void addDataDisc(const sim::World& world, const std::string& type, const std::string& label,
                 const std::string& iso) {
  // The size is counted in whole sectors of 2048 bytes: an image of 409600 bytes gives 200.
  sim::Medium m = sim::Medium::recordedDisc(typeCode(type), static_cast<std::uint32_t>(iso.size() / 2048));
  m.volumeLabel = label;
  addWithTracks(world, m, {iso});
}

std::string audioTrackBytes(int n, std::uint32_t sectors) {
  std::string s(sectors * 2352, '\0');
  // Track 1 starts 13, 20, 27 and track 2 starts 26, 33, 40, so swapped tracks or shifted bytes
  // show up in a comparison.
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>((i * 7 + n * 13) & 0xFF);
  return s;
}

void addAudioDisc(const sim::World& world, int tracks, std::uint32_t sectors) {
  sim::Medium m = sim::Medium::blankDisc(typeCode("cd-r"));
  m.blank = false;
  m.closed = true;
  m.sessions = 1;
  std::uint32_t start = 0;
  std::vector<std::string> bytes;
  for (int i = 0; i < tracks; ++i) {
    m.tracks.push_back({i + 1, 1, 0, start, start + sectors});
    // Leaves a gap of 150 sectors between tracks: at 75 sectors each they start at 0, 225 and 450.
    start += sectors + 150;
    bytes.push_back(audioTrackBytes(i + 1, sectors));
  }
  addWithTracks(world, m, bytes);
}

}  // namespace testenv
