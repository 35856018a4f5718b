// The audio-CD program's readers over a folder, for run_bench.sh:
//   probe_folder make FOLDER [COUNT]   writes COUNT (1,000) generated audio
//                                      files: MP3 with ID3v2 (some with a
//                                      500 KB picture), ID3v1 and APE tags,
//                                      bare MP3, WMA headers and WAV files
//   probe_folder read FOLDER           probes every file as the track list
//                                      does, and prints how many it took
//   probe_folder sparse FILE           a 2 GiB sparse file starting with
//                                      "ID3", probed; prints the seconds
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/common/peak_memory.h"
#include "frontends/audio/readers/tests/audio_bytes.h"
#include "frontends/audio/readers/track_probe.h"

namespace fs = std::filesystem;
using namespace audiobytes;

namespace {

void write(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string wav(std::uint32_t seconds) {
  const std::uint32_t data = seconds * 44100 * 4;
  std::string w = "RIFF";
  putLe(w, 36 + data, 4);
  w += "WAVEfmt ";
  putLe(w, 16, 4);
  putLe(w, 1, 2);
  putLe(w, 2, 2);
  putLe(w, 44100, 4);
  putLe(w, 44100 * 4, 4);
  putLe(w, 4, 2);
  putLe(w, 16, 2);
  w += "data";
  putLe(w, data, 4);
  w.resize(w.size() + data, '\0');
  return w;
}

int make(const fs::path& folder, int count) {
  fs::create_directories(folder);
  const Mpeg mp3;
  const std::string sound = frames(mp3, 1150);  // 30 s at 128 kbit/s, about 480 KB
  const std::string picture(500 * 1024, '\x7F');
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    const std::string title = "Title " + n, artist = "Artist " + n;
    switch (i % 8) {
      case 0:
        write(folder / (n + ".mp3"),
              id3v2(3, {{"TIT2", text(0, title)},
                        {"TPE1", text(0, artist)},
                        {"APIC", text(0, std::string("image/jpeg\0\3\0", 13) + picture)}}) +
                  sound);
        break;
      case 1:
      case 2:
        write(folder / (n + ".mp3"),
              id3v2(4, {{"TIT2", text(3, title)}, {"TPE1", text(3, artist)}}, 1024) + sound);
        break;
      case 3:
        write(folder / (n + ".mp3"), sound + id3v1(title, artist));
        break;
      case 4:
        write(folder / (n + ".mp3"), sound + apeTag({{"Title", title}, {"Artist", artist}}));
        break;
      case 5:
        write(folder / (n + ".mp3"), sound);
        break;
      case 6:
        write(folder / (n + ".wma"),
              asfHeader({asfFileProperties(300'000'000),
                         asfContentDescription(utf16(u"Title", false, false),
                                               utf16(u"Artist", false, false))}) +
                  std::string(200'000, '\0'));
        break;
      default:
        write(folder / (n + ".wav"), wav(3));
        break;
    }
  }
  return 0;
}

int read(const fs::path& folder) {
  int accepted = 0, total = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    ++total;
    if (audioreaders::probeTrack(entry.path()).accepted) ++accepted;
  }
  std::printf("%d of %d files taken\n", accepted, total);
  bench::printPeakMemory();
  return accepted == total ? 0 : 1;
}

int sparse(const fs::path& file) {
  {
    std::ofstream out(file, std::ios::binary);
    out << id3v2(3, {{"TIT2", text(0, "Huge")}});
  }
  fs::resize_file(file, std::uint64_t(2) << 30);
  const auto start = std::chrono::steady_clock::now();
  const auto probed = audioreaders::probeTrack(file);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("2 GiB sparse %s: %s in %.3f s\n", file.filename().c_str(),
              probed.accepted ? "taken" : ("left out: " + probed.refusal).c_str(), seconds);
  return seconds < 1.0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string usage = "usage: probe_folder make FOLDER [COUNT] | read FOLDER | sparse FILE";
  if (argc < 3) {
    std::fprintf(stderr, "%s\n", usage.c_str());
    return 2;
  }
  const std::string what = argv[1];
  if (what == "make") return make(argv[2], argc > 3 ? std::atoi(argv[3]) : 1000);
  if (what == "read") return read(argv[2]);
  if (what == "sparse") return sparse(argv[2]);
  std::fprintf(stderr, "%s\n", usage.c_str());
  return 2;
}
