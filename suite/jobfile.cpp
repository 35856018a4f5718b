// The job file container: byte-order mark, line ends, key and value split.
#include "suite/jobfile.h"

#include <type_traits>

#include "platform/core/files.h"
#include "platform/core/text.h"

namespace jobfile {
namespace {

enum class Encoding { Utf8, Utf16Le, Utf16Be };

bool isAscii(std::string_view bytes) {
  for (const char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// One line: trailing control characters (CR, LF) are cut, an empty line is
// skipped, the key is what stands before the first '='. `toUtf8` makes a part
// UTF-8 (ASCII text is taken as it is, without the round trip through UTF-16).
template <typename Char, typename ToUtf8>
void addLine(std::vector<Line>& lines, std::basic_string_view<Char> text, ToUtf8 toUtf8) {
  while (!text.empty() && static_cast<std::make_unsigned_t<Char>>(text.back()) < 0x20)
    text.remove_suffix(1);
  if (text.empty()) return;
  const auto eq = text.find(Char('='));
  if (eq == text.npos)
    lines.push_back({toUtf8(text), {}});
  else
    lines.push_back({toUtf8(text.substr(0, eq)), toUtf8(text.substr(eq + 1))});
}

std::string asciiText(std::string_view text) { return std::string(text); }
std::string utf16Text(std::u16string_view text) { return plat::utf16ToUtf8(text); }

// Splits the bytes of a job file, fed in pieces of any size, into lines:
// the encoding is taken from the first bytes, and the bytes of a line are
// kept only until its end is seen.
class LineSplitter {
 public:
  LineSplitter(std::uintmax_t maxLineBytes, const std::function<bool(Line&&)>& take)
      : maxLineBytes_(maxLineBytes), take_(take) {}

  // False once a line grows longer than the limit.
  bool feed(std::string_view bytes) {
    if (stopped_) return true;
    if (!started_) bytes = start(bytes);
    pending_.append(bytes);
    const std::size_t unit = encoding_ == Encoding::Utf8 ? 1 : 2;
    std::size_t lineStart = 0;
    for (std::size_t i = nextLineEnd(scanned_); i != std::string::npos && !stopped_;
         i = nextLineEnd(i + unit)) {
      if (i - lineStart > maxLineBytes_) return false;
      emit(std::string_view(pending_).substr(lineStart, i - lineStart));
      lineStart = i + unit;
    }
    pending_.erase(0, lineStart);
    scanned_ = pending_.size() - pending_.size() % unit;
    return pending_.size() <= maxLineBytes_;
  }

  // Whether `take` asked to stop.
  bool stopped() const { return stopped_; }

  void finish() {
    if (!started_) start({});
    if (!pending_.empty() && !stopped_) emit(pending_);
    pending_.clear();
  }

 private:
  // Takes the encoding from the byte-order mark (FF FE, FE FF, or the UTF-8
  // one an editor may add, which is skipped); 8-bit text without one.
  std::string_view start(std::string_view bytes) {
    started_ = true;
    if (bytes.substr(0, 2) == "\xFF\xFE") {
      encoding_ = Encoding::Utf16Le;
      return bytes.substr(2);
    }
    if (bytes.substr(0, 2) == "\xFE\xFF") {
      encoding_ = Encoding::Utf16Be;
      return bytes.substr(2);
    }
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    return bytes;
  }

  // Where the next CR or LF of pending_ begins, from `from` (a unit's start).
  std::size_t nextLineEnd(std::size_t from) const {
    const char* bytes = pending_.data();
    const std::size_t size = pending_.size();
    const auto isEnd = [](char c) { return c == '\n' || c == '\r'; };
    if (encoding_ == Encoding::Utf8) {
      for (std::size_t i = from; i < size; ++i)
        if (isEnd(bytes[i])) return i;
      return std::string::npos;
    }
    // The byte of a UTF-16 unit that holds its low half, and the other.
    const std::size_t low = encoding_ == Encoding::Utf16Le ? 0 : 1;
    for (std::size_t i = from; i + 1 < size; i += 2)
      if (isEnd(bytes[i + low]) && bytes[i + 1 - low] == 0) return i;
    return std::string::npos;
  }

  void emit(std::string_view bytes) {
    lines_.clear();
    std::u16string text;
    if (encoding_ == Encoding::Utf8) {
      if (isAscii(bytes)) return hand(bytes, asciiText);
      text = plat::utf8ToUtf16(bytes);
    } else {
      // ASCII units: their low bytes are the line (an odd last byte is dropped).
      const std::size_t low = encoding_ == Encoding::Utf16Le ? 0 : 1;
      std::string ascii(bytes.size() / 2, '\0');
      bool isAsciiText = true;
      for (std::size_t i = 0; i + 1 < bytes.size() && isAsciiText; i += 2) {
        ascii[i / 2] = bytes[i + low];
        isAsciiText = bytes[i + 1 - low] == 0 && static_cast<unsigned char>(bytes[i + low]) < 0x80;
      }
      if (isAsciiText) return hand(std::string_view(ascii), asciiText);
      text.reserve(bytes.size() / 2);
      for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        text.push_back(
            static_cast<char16_t>(encoding_ == Encoding::Utf16Le ? a | (b << 8) : (a << 8) | b));
      }
    }
    hand(std::u16string_view(text), utf16Text);
  }

  // Splits the text of one line and hands what it holds to the taker.
  template <typename Char, typename ToUtf8>
  void hand(std::basic_string_view<Char> text, ToUtf8 toUtf8) {
    addLine(lines_, text, toUtf8);
    for (Line& line : lines_) stopped_ = stopped_ || !take_(std::move(line));
  }

  std::uintmax_t maxLineBytes_;
  const std::function<bool(Line&&)>& take_;
  Encoding encoding_ = Encoding::Utf8;
  bool started_ = false;
  bool stopped_ = false;
  std::string pending_;    // the bytes of the line not yet ended
  std::size_t scanned_ = 0;  // how much of pending_ holds no line end
  std::vector<Line> lines_;
};

}  // namespace

std::vector<Line> parse(std::string_view bytes) {
  std::vector<Line> lines;
  const std::function<bool(Line&&)> take = [&lines](Line&& line) {
    lines.push_back(std::move(line));
    return true;
  };
  LineSplitter splitter(UINTMAX_MAX, take);
  splitter.feed(bytes);
  splitter.finish();
  return lines;
}

bool forEachLine(const std::filesystem::path& path, const std::function<bool(Line&&)>& take,
                 std::string* error, std::uintmax_t maxLineBytes, ReadFailure* failure) {
  if (failure) *failure = ReadFailure::None;
  LineSplitter splitter(maxLineBytes, take);
  bool lineTooLong = false;
  const bool read = plat::readFileInChunks(
      path,
      [&](std::string_view chunk) {
        lineTooLong = !splitter.feed(chunk);
        return !lineTooLong && !splitter.stopped();
      },
      error);
  if (lineTooLong && error)
    *error = "job file line longer than " + std::to_string(maxLineBytes) + " bytes: " +
             path.string();
  if (splitter.stopped()) return true;
  if (!read) {
    if (failure) *failure = lineTooLong ? ReadFailure::LineTooLong : ReadFailure::CannotRead;
    return false;
  }
  splitter.finish();
  return true;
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
