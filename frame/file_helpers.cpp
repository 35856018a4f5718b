// File and text helpers shared by the GUI programs (see file_helpers.h).
#include "frame/file_helpers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <fstream>
#include <system_error>

#include "platform/core/files.h"
#include "platform/core/regular_file.h"
#include "platform/core/text.h"
#include "platform/core/unique_fd.h"
#include "suite/merge_line.h"
#include "suite/write_speeds.h"

namespace fs = std::filesystem;

namespace frame {

// toWide picks which argument is the source; the other is overwritten. The narrow side is UTF-8,
// and the result counts units of the side written: UTF-16 units or bytes.
std::size_t ConvertAnsiWide(std::string& ansi, std::u16string& wide, bool toWide) {
  if (toWide) {
    wide = plat::utf8ToUtf16(ansi);
    return wide.size();
  }
  ansi = plat::utf16ToUtf8(wide);
  return ansi.size();
}

std::uint64_t GetDriveFreeMB(const fs::path& path) {
  const auto bytes = plat::freeSpace(path);
  // Shifting by 20 divides by 1048576 and rounds down, so 5000000 bytes give 4. An unknown free
  // space also gives 0, which callers cannot tell from a full drive.
  return bytes ? (*bytes >> 20) : 0;
}

// The target's name changes only at the final rename, so a failed copy leaves an existing target
// as it was. Any failure after the temporary file exists, including one of fsync or rename, is
// returned as ShortCopy.
CopyResult copyFile(const fs::path& source, const fs::path& target) {
  const plat::UniqueFd in = plat::openRegularFile(source);
  if (!in) return CopyResult::SourceUnreadable;
  struct stat sourceStat {};
  // Taken from the open descriptor, so size and mode belong to the very file being read, even if
  // its name is replaced meanwhile.
  if (::fstat(in.get(), &sourceStat) != 0 || S_ISDIR(sourceStat.st_mode))
    return CopyResult::SourceUnreadable;
  struct stat targetStat {};
  // Device and inode together identify a file, so a hard link or symbolic link to the source is
  // recognised under another name. A target that does not exist fails stat and passes.
  if (::stat(target.c_str(), &targetStat) == 0 && targetStat.st_dev == sourceStat.st_dev &&
      targetStat.st_ino == sourceStat.st_ino)
    return CopyResult::SameFile;

  // Copy to a private name beside the target, then rename it over the target.
  fs::path temporary = target;
  // The name stays in the target's folder because rename cannot cross file systems. mkstemp needs
  // the six X at the end and writes the name it chose back into the string, which rename and
  // unlink use later.
  temporary += ".copy-XXXXXX";
  std::string name = temporary.string();
  const plat::UniqueFd out(::mkstemp(name.data()));
  if (!out) return CopyResult::TargetUnwritable;
  ::fchmod(out.get(), sourceStat.st_mode & 0777);

  std::array<char, 65536> block{};
  bool ok = true;
  std::uint64_t copied = 0;
  for (;;) {
    const ssize_t n = ::read(in.get(), block.data(), block.size());
    if (n < 0) {
      // A signal interrupted the read before any data came; that is no error, so the read is
      // repeated.
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (n == 0) break;
    if (!plat::writeAll(out.get(), std::string_view(block.data(), static_cast<std::size_t>(n)))) {
      ok = false;
      break;
    }
    copied += static_cast<std::uint64_t>(n);
  }
  if (ok && sourceStat.st_size >= 0 && copied < static_cast<std::uint64_t>(sourceStat.st_size))
    ok = false;  // the source shrank under us: a short copy is not a copy
  // The data must reach the disk before the rename, or a crash could leave the target's name on
  // incomplete contents.
  if (ok && ::fsync(out.get()) != 0) ok = false;
  if (ok && ::rename(name.c_str(), target.c_str()) != 0) ok = false;
  if (!ok) {
    ::unlink(name.c_str());
    return CopyResult::ShortCopy;
  }
  return CopyResult::Copied;
}

bool CopyFileContents(const fs::path& source, const fs::path& target) {
  return copyFile(source, target) == CopyResult::Copied;
}

// Sorts a file by its first bytes, and by its path only for a bitmap 96 pixels wide. A head
// shorter than 54 bytes is padded with zeros, so the tests below stay in bounds and a cut-off
// signature does not match.
int probeLabelBytes(std::string_view head, std::string_view path) {
  std::array<unsigned char, 54> b{};
  const std::size_t n = std::min(head.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<unsigned char>(head[i]);
  const auto at = [&](std::size_t pos, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i)
      if (b[pos + i] != static_cast<unsigned char>(text[i])) return false;
    return true;
  };
  if (at(6, "JFIF") || at(6, "Exif")) return ProbeJpeg;
  if (!at(0, "BM")) return ProbeOther;
  // The width is stored little-endian at offset 18 and put together byte by byte, whatever the
  // host's order: 60 00 00 00 in hex gives 96.
  const std::uint32_t width = std::uint32_t(b[18]) | (std::uint32_t(b[19]) << 8) |
                              (std::uint32_t(b[20]) << 16) | (std::uint32_t(b[21]) << 24);
  if (width != 96) return ProbeBmp;
  // Upper-casing makes the name test ignore case, so "label.jvd" gives ProbeLabelJvd. A bitmap of
  // this width with none of the four endings is ProbeOther, not ProbeBmp.
  const std::string upper = plat::upperCase(path);
  if (upper.find(".JVD") != std::string::npos) return ProbeLabelJvd;
  if (upper.find(".JVE") != std::string::npos) return ProbeTemplateJve;
  if (upper.find(".JV3") != std::string::npos) return ProbeLabelJv3;
  if (upper.find(".JVF") != std::string::npos) return ProbeLabelJvf;
  return ProbeOther;
}

int ProbeLabelFile(const fs::path& path) {
  if (!plat::isRegularFile(path)) return ProbeOther;  // a FIFO would hold the caller
  std::ifstream in(path, std::ios::binary);
  if (!in) return ProbeOther;
  std::array<char, 54> head{};
  in.read(head.data(), head.size());
  return probeLabelBytes(std::string_view(head.data(), head.size()), path.string());
}

std::vector<std::string> FillSpeedList(int mediaClass) { return suite::speedTexts(mediaClass); }

// Puts the disc number in place of each "|p" and joins the fields with ", ". With disc 7, "Disc
// |p" becomes "Disc 7".
std::string BuildMergeFieldLine(const std::vector<std::u16string>& fields, int discNumber) {
  const std::string number = std::to_string(discNumber);
  std::vector<std::string> texts;
  texts.reserve(fields.size());
  for (const std::u16string& field : fields) {
    const std::string text = plat::utf16ToUtf8(field);
    std::string replaced;
    for (std::size_t p = 0; p < text.size(); ++p) {
      // Both characters are ASCII, which never occurs inside a multi-byte UTF-8 sequence, so a
      // bytewise search is enough. A '|' without a 'p' after it is kept: with disc 7, "a||p"
      // becomes "a|7".
      if (text[p] == '|' && p + 1 < text.size() && text[p + 1] == 'p') {
        replaced += number;
        ++p;
      } else {
        replaced += text[p];
      }
    }
    texts.push_back(std::move(replaced));
  }
  return suite::joinMergeFields(texts, ", ");
}

namespace {

// Lines of an 8-bit or UTF-16LE (FF FE) text file as UTF-8, line ends removed.
std::vector<std::string> textLines(const std::string& bytes) {
  std::string text;
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE)
    text = plat::utf16ToUtf8(plat::utf16FromLeBytes(std::string_view(bytes).substr(2)));
  else
    text = bytes;
  std::vector<std::string> lines;
  std::size_t start = 0;
  // The <= lets a last line without a line end through, and also yields an empty line after a
  // final '\n': "a\n" gives "a" and "". Callers must accept empty lines.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    while (!line.empty() && static_cast<unsigned char>(line.back()) < 32) line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

// Both paths are resolved first, so ".." and symbolic links cannot make an outside file look
// inside. An error counts as not inside, and the caller then deletes nothing.
bool isInside(const fs::path& file, const fs::path& folder) {
  std::error_code ec;
  const fs::path f = fs::weakly_canonical(file, ec);
  if (ec) return false;
  const fs::path d = fs::weakly_canonical(folder, ec);
  if (ec || d.empty()) return false;
  auto fi = f.begin();
  for (auto di = d.begin(); di != d.end(); ++di, ++fi) {
    if (di->empty()) continue;  // trailing separator of the folder
    // Whole components are compared, not characters, so "/jobs2/a.wav" is not inside "/jobs".
    if (fi == f.end() || *fi != *di) return false;
  }
  return fi != f.end();
}

}  // namespace

// Deletes the files named by AUDIOPATH lines, as far as they lie inside allowedFolder, and returns
// only those really removed. An unreadable list gives an empty result, and a file that cannot be
// deleted does not stop the others.
std::vector<fs::path> DeleteJobAudioFiles(const fs::path& listFile, const fs::path& allowedFolder) {
  std::vector<fs::path> deleted;
  const auto bytes = plat::readFile(listFile, 16u << 20);
  if (!bytes) return deleted;
  for (const std::string& line : textLines(*bytes)) {
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos || eq == 0) continue;
    const std::string key = line.substr(0, eq);
    std::string value = line.substr(eq + 1);
    const std::size_t next = value.find('=');
    // The value ends at a second '=': "AUDIOPATH= /jobs/a.wav=2" leaves "/jobs/a.wav" once the
    // leading space is erased below.
    if (next != std::string::npos) value.resize(next);
    const std::size_t first = value.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    value.erase(0, first);
    if (key != "AUDIOPATH") continue;
    const fs::path file(value);
    if (!isInside(file, allowedFolder)) continue;
    std::error_code ec;
    // symlink_status does not follow a link in the last place, so links and folders are left alone
    // and only regular files are removed.
    if (fs::is_regular_file(fs::symlink_status(file, ec)) && fs::remove(file, ec))
      deleted.push_back(file);
  }
  return deleted;
}

int LeadingNumber(std::string_view text) {
  // Signs and spaces are not skipped: "-5", " 7" and an empty text all give 0, while "99999999999"
  // ends as INT_MAX below.
  if (text.empty() || text[0] < '0' || text[0] > '9') return 0;
  // Only digits come first, so no number means one too large for an int.
  return plat::leadingNumber<int>(text).value_or(INT_MAX);
}

// The converted text is a temporary that lives until the inner call returns, so the view on it
// stays valid.
int LeadingNumber(std::u16string_view text) { return LeadingNumber(plat::utf16ToUtf8(text)); }

}  // namespace frame
