// The job file container: byte-order mark, line ends, key and value split.
#include "suite/jobfile.h"

#include "platform/core/files.h"
#include "platform/core/text.h"

namespace jobfile {
namespace {

std::u16string decode(std::string_view bytes) {
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    return plat::utf16FromLeBytes(bytes.substr(2));
  }
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE &&
      static_cast<unsigned char>(bytes[1]) == 0xFF) {
    std::u16string out;
    out.reserve((bytes.size() - 2) / 2);
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
      out.push_back(static_cast<char16_t>((static_cast<unsigned char>(bytes[i]) << 8) |
                                          static_cast<unsigned char>(bytes[i + 1])));
    }
    return out;
  }
  // Skip a UTF-8 byte-order mark when an editor added one.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  return plat::utf8ToUtf16(bytes);
}

void addLine(std::vector<Line>& lines, std::u16string_view text) {
  while (!text.empty() && text.back() < 0x20) text.remove_suffix(1);
  if (text.empty()) return;
  const auto eq = text.find(u'=');
  Line line;
  if (eq == std::u16string_view::npos) {
    line.key = plat::utf16ToUtf8(text);
  } else {
    line.key = plat::utf16ToUtf8(text.substr(0, eq));
    line.value = plat::utf16ToUtf8(text.substr(eq + 1));
  }
  lines.push_back(std::move(line));
}

}  // namespace

std::vector<Line> parse(std::string_view bytes) {
  const std::u16string text = decode(bytes);
  std::vector<Line> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\n' || text[i] == u'\r') {
      addLine(lines, std::u16string_view(text).substr(start, i - start));
      start = i + 1;
    }
  }
  if (start < text.size()) addLine(lines, std::u16string_view(text).substr(start));
  return lines;
}

std::optional<std::vector<Line>> load(const std::filesystem::path& path, std::string* error) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) {
    if (error) *error = "cannot read " + path.string() + ": " + ec.message();
    return std::nullopt;
  }
  if (size > kMaxJobFileBytes) {
    if (error) *error = "job file too large: " + path.string();
    return std::nullopt;
  }
  auto bytes = plat::readFile(path, kMaxJobFileBytes, error);
  if (!bytes) return std::nullopt;
  return parse(*bytes);
}

std::string encode(const std::vector<Line>& lines) {
  std::u16string text;
  for (const auto& line : lines) {
    text += plat::utf8ToUtf16(line.key);
    text += u'=';
    text += plat::utf8ToUtf16(line.value);
    text += u"\r\n";
  }
  return std::string("\xFF\xFE", 2) + plat::utf16ToLeBytes(text);
}

bool lineCanCarry(std::string_view text) {
  return text.find('\r') == std::string_view::npos && text.find('\n') == std::string_view::npos;
}

bool save(const std::filesystem::path& path, const std::vector<Line>& lines, std::string* error) {
  for (const auto& line : lines) {
    if (line.key.empty() || line.key.find('=') != std::string::npos || !lineCanCarry(line.key) ||
        !lineCanCarry(line.value)) {
      if (error) *error = "a job file line cannot carry the key or value of " + line.key;
      return false;
    }
  }
  return plat::atomicReplace(path, encode(lines), error);
}

}  // namespace jobfile
