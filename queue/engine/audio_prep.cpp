// Audio job preparation: WAV files whose RIFF header is followed by chunks
// before "fmt " or "data" are copied without those chunks to temporary
// "tmp~" files beside the job file, so the audio burner reads plain WAV
// files; the job file is rewritten (atomically, by the job file codec) to
// point at the copies. At the end of the job only those copies are deleted.
#include <cstdint>
#include <fstream>
#include <system_error>

#include "queue/engine/job_engine.h"
#include "suite/jobfile.h"

namespace kestrin {

namespace fs = std::filesystem;

namespace {

std::uint32_t le32(const char* p) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(p[0])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(p[1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(p[2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(p[3])) << 24;
}

void putLe32(char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Bytes of the chunks between the RIFF header and the first "fmt"/"data"
// chunk; 0 when there are none or the file is no RIFF/WAVE file.
std::uint64_t skippedBytes(std::ifstream& in, std::uint64_t fileSize) {
  char header[12];
  if (!in.read(header, 12) || std::string(header, 4) != "RIFF" ||
      std::string(header + 8, 4) != "WAVE")
    return 0;
  std::uint64_t offset = 12, skipped = 0;
  while (offset + 8 <= fileSize) {
    char chunk[8];
    in.seekg(static_cast<std::streamoff>(offset));
    if (!in.read(chunk, 8)) return 0;
    const std::string id(chunk, 4);
    if (id.compare(0, 3, "fmt") == 0 || id == "data") return skipped;
    const std::uint64_t size = le32(chunk + 4);
    skipped += size + 8;
    offset += size + 8;
  }
  return 0;  // no format or data chunk: leave the file as it is
}

// Copies `source` without its `skipped` bytes after the header; false on any
// failure (the partial copy is removed).
bool copyWithout(const fs::path& source, const fs::path& target, std::uint64_t skipped,
                 std::uint64_t fileSize) {
  std::ifstream in(source, std::ios::binary);
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  char header[12];
  bool ok = in && out && in.read(header, 12);
  if (ok) {
    putLe32(header + 4, static_cast<std::uint32_t>(le32(header + 4) - skipped));
    out.write(header, 12);
    in.seekg(static_cast<std::streamoff>(12 + skipped));
    std::vector<char> block(64 * 1024);
    std::uint64_t left = fileSize - 12 - skipped;
    while (ok && left > 0) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, block.size()));
      ok = static_cast<bool>(in.read(block.data(), static_cast<std::streamsize>(n)));
      if (ok) out.write(block.data(), static_cast<std::streamsize>(n));
      left -= n;
    }
    ok = ok && static_cast<bool>(out.flush());
  }
  if (!ok) {
    std::error_code ec;
    out.close();
    fs::remove(target, ec);
  }
  return ok;
}

}  // namespace

std::vector<std::string> NormalizeAudioJob(const fs::path& jobFile) {
  std::vector<std::string> log;
  auto lines = jobfile::load(jobFile);
  if (!lines) return log;  // a job file that cannot be read changes nothing
  std::string stamp = jobTimeStamp();
  stamp.erase(8, 1);  // the job time without its '_'
  int track = 0, copied = 0;
  bool changed = false;
  for (auto& line : *lines) {
    if (line.key != "AUDIOPATH") continue;
    ++track;
    const std::size_t bar = line.value.find('|');
    const fs::path wav = line.value.substr(0, bar);
    std::error_code ec;
    const auto size = fs::file_size(wav, ec);
    if (ec) continue;
    std::ifstream in(wav, std::ios::binary);
    if (!in) continue;
    const std::uint64_t skipped = skippedBytes(in, size);
    if (skipped == 0) continue;
    log.push_back("Refomating audio track # " + std::to_string(track));
    const fs::path temp =
        jobFile.parent_path() / ("tmp~" + std::to_string(++copied) + "_" + stamp + ".wav");
    if (!copyWithout(wav, temp, skipped, size)) continue;
    line.value = temp.string() + (bar == std::string::npos ? "" : line.value.substr(bar));
    changed = true;
  }
  if (changed) jobfile::save(jobFile, *lines);
  return log;
}

std::vector<std::string> DeleteTempAudio(const fs::path& jobFile) {
  std::vector<std::string> log;
  const auto lines = jobfile::load(jobFile);
  if (!lines) return log;
  for (const auto& line : *lines) {
    if (line.key != "AUDIOPATH") continue;
    const fs::path wav = line.value.substr(0, line.value.find('|'));
    // Only the copies this preparation made beside the job file.
    if (wav.filename().string().rfind("tmp~", 0) != 0 || wav.parent_path() != jobFile.parent_path())
      continue;
    log.push_back("Deleting temp file " + wav.string());
    std::error_code ec;
    fs::remove(wav, ec);
  }
  return log;
}

}  // namespace kestrin
