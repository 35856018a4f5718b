// Reading and writing job state files with header and size checks.
#include "queue/model/job_state_file.h"

#include <cstring>
#include <system_error>

#include "platform/core/files.h"
#include "platform/core/text.h"

namespace kestrin {
namespace {

// Overwrites four bytes in place and never grows the string, so encode() sizes it first. The
// record size 1276 becomes FC 04 00 00.
void putInt(std::string& out, std::size_t offset, std::int32_t value) {
  const auto u = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) out[offset + i] = static_cast<char>((u >> (8 * i)) & 0xFF);
}

// Reads without a bounds check; decode() calls it only after the size has been confirmed.
std::int32_t getInt(std::string_view in, std::size_t offset) {
  std::uint32_t u = 0;
  for (int i = 0; i < 4; ++i)
    u |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[offset + i])) << (8 * i);
  return static_cast<std::int32_t>(u);
}

}  // namespace

std::filesystem::path JobStateFile::pathForJob(const std::filesystem::path& jobFile) {
  std::string text = jobFile.string();
  // The length test keeps the index from wrapping below zero. "a.json" has 'j' in fourth place
  // from the end, so it becomes "a.json.jif".
  if (text.size() >= 4 && text[text.size() - 4] == '.') {
    text.replace(text.size() - 3, 3, kExtension);
  } else {
    text += '.';
    text += kExtension;
  }
  return text;
}

bool JobStateFile::isStateFileName(const std::string& fileName) {
  if (fileName.empty() || fileName[0] == '.') return false;
  // Only the text after the last dot counts, and case matters: "a.jif.tmp" and "a.JIF" are both
  // turned down.
  const auto dot = fileName.rfind('.');
  return dot != std::string::npos && fileName.compare(dot + 1, std::string::npos, kExtension) == 0;
}

std::string JobStateFile::encode(const JobRecord& record) {
  // The zero fill also ends the 12-character title inside its 24 bytes, where decode() reads it
  // back with fieldText.
  std::string out(kFileSize, '\0');
  std::memcpy(out.data(), kProductTitle, std::strlen(kProductTitle));
  putInt(out, 24, kVersion);
  putInt(out, 28, static_cast<std::int32_t>(JobRecord::kSize));
  const auto body = record.pack();
  std::memcpy(out.data() + kHeaderSize, body.data(), body.size());
  return out;
}

std::optional<JobRecord> JobStateFile::decode(std::string_view bytes, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<JobRecord> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  // The size comes first because the checks below read at fixed offsets.
  if (bytes.size() != kFileSize)
    return fail("size " + std::to_string(bytes.size()) + " bytes, expected " +
                std::to_string(kFileSize));
  if (plat::fieldText(bytes.data(), 24) != kProductTitle) return fail("not a job state file");
  if (getInt(bytes, 24) != kVersion)
    return fail("format version " + std::to_string(getInt(bytes, 24)) + ", expected 1");
  if (getInt(bytes, 28) != static_cast<std::int32_t>(JobRecord::kSize))
    return fail("record size " + std::to_string(getInt(bytes, 28)) + ", expected 1276");
  return JobRecord::unpack(bytes.substr(kHeaderSize));
}

std::optional<JobRecord> JobStateFile::read(const std::filesystem::path& path, std::string* error) {
  // A little more than a whole file is read so that an oversized file is
  // recognised by its size instead of being cut to fit.
  std::string why;
  const auto bytes = plat::readFile(path, kFileSize + 1, &why);
  if (!bytes) {
    std::error_code ec;
    // On failure file_size returns the largest possible value, which would pass the comparison, so
    // ec must be tested as well.
    if (std::filesystem::file_size(path, ec) > kFileSize && !ec)
      why = "size above " + std::to_string(kFileSize) + " bytes";
    if (error) *error = why.empty() ? "cannot be read" : why;
    return std::nullopt;
  }
  return decode(*bytes, error);
}

bool JobStateFile::write(const std::filesystem::path& path, const JobRecord& record,
                         std::string* error) {
  return plat::atomicReplace(path, encode(record), error);
}

bool JobStateFile::save(const std::filesystem::path& path, const JobRecord& record,
                        std::string* error) {
  std::error_code ec;
  // With the error_code overload a failed query gives false instead of throwing, so a path that
  // cannot be examined is refused like a missing one.
  if (!std::filesystem::is_regular_file(path, ec)) {
    if (error) *error = "no state file";
    return false;
  }
  return write(path, record, error);
}

}  // namespace kestrin
