// Template defaults and their field bars (see template_fields.h).
#include "labels/print/dialogs/model/template_fields.h"

#include <QStringDecoder>
#include <array>

#include "platform/core/files.h"
#include "platform/core/text.h"

namespace labeldialogs {
namespace {

// Turns the first line of a template's defaults file into editable field bars. A caller finds the
// file with templateDefaultsPath, reads its line with readDefaultsLine and gives that to
// expandDefaultsLine, which decodes it and walks it once with two flags, inside a default and
// after a vertical bar. Each macro character goes to expandMacro, whose result is appended to the
// current bar. The functions keep no state between calls; time and host texts are passed in. The
// name tables are indexed by the zero-based fields of std::tm, so their order matters.
constexpr std::array<const char*, 7> kDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                  "Thursday", "Friday", "Saturday"};
constexpr std::array<const char*, 7> kDayAbbreviations = {"Sun", "Mon", "Tue", "Wed",
                                                          "Thu", "Fri", "Sat"};
constexpr std::array<const char*, 12> kMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
constexpr std::array<const char*, 12> kMonthAbbreviations = {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Rooms of the host texts, terminator included.
constexpr std::size_t kDiscTypeRoom = 16, kDiscTitleRoom = 16, kTotalSizeRoom = 24;

std::u16string u16(const std::string& text) { return plat::utf8ToUtf16(text); }

std::u16string hostText(const std::u16string& text, std::size_t room) {
  // One unit of the room is the terminator, so a room of 16 keeps at most 15 units.
  return std::u16string(plat::cutUtf16(text, room - 1));
}

std::u16string number(const char* pattern, int value) { return u16(plat::format(pattern, value)); }

// An 8-bit line as UTF-16: UTF-8 when valid, else byte by byte.
std::u16string decodeLine(std::string_view line) {
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString decoded = utf8(QByteArrayView(line.data(), static_cast<qsizetype>(line.size())));
  // The decoder converts only when its result becomes a QString, so hasError has a meaning only
  // after the line above.
  const QString text = utf8.hasError()
                           ? QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size()))
                           : decoded;
  return text.toStdU16String();
}

}  // namespace

std::filesystem::path templateDefaultsPath(const std::filesystem::path& templatePath) {
  std::string path = templatePath.string();
  // The dot stays: "Cover.jve" is cut to "Cover." and becomes "Cover.txt". A path shorter than
  // three characters becomes just "txt".
  path.resize(path.size() >= 3 ? path.size() - 3 : 0);
  return path + "txt";
}

std::optional<std::string> readDefaultsLine(const std::filesystem::path& defaultsFile) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(defaultsFile, ec)) return std::nullopt;
  const auto bytes = plat::readFile(defaultsFile, 1 << 20);
  if (!bytes) return std::nullopt;
  // Without a line end find_first_of gives npos and the whole content is the line. An empty file
  // yields an empty line, not nothing.
  std::string line = bytes->substr(0, bytes->find_first_of("\r\n"));
  line.resize(plat::cutUtf8(line, kDefaultsLineRoom).size());
  return line;
}

std::u16string expandMacro(char16_t c, const std::tm& local, const MacroTexts& texts,
                           bool* disablesField) {
  const int hour = local.tm_hour;
  // A weekday or month out of range falls back to index 0, which keeps the table lookups below in
  // bounds.
  const int weekday = local.tm_wday >= 0 && local.tm_wday < 7 ? local.tm_wday : 0;
  const int month = local.tm_mon >= 0 && local.tm_mon < 12 ? local.tm_mon : 0;
  switch (c) {
    case u'Y':
      return number("%d", local.tm_year + 1900);
    case u'y':
      // tm_year counts from 1900: 124 gives 2024 and so "24".
      return number("%02d", (local.tm_year + 1900) % 100);
    case u'm':
      return number("%02d", month + 1);
    case u'n':
      return number("%d", month + 1);
    case u'd':
      return number("%02d", local.tm_mday);
    case u'j':
      return number("%d", local.tm_mday);
    case u'G':
      return number("%d", hour);
    case u'H':
      return number("%02d", hour);
    case u'g':
      return number("%d", hour % 12);
    case u'h':
      return number("%02d", hour % 12);
    case u'i':
      return number("%02d", local.tm_min);
    case u'l':
      return u16(kDayNames[weekday]);
    case u'D':
      return u16(kDayAbbreviations[weekday]);
    case u'F':
      return u16(kMonthNames[month]);
    case u'M':
      return u16(kMonthAbbreviations[month]);
    case u'A':
      return hour < 12 ? u"AM" : u"PM";
    case u'a':
      return hour < 12 ? u"am" : u"pm";
    case u'T':
      return hostText(texts.discType, kDiscTypeRoom);
    case u't':
      return hostText(texts.discTitle, kDiscTitleRoom);
    case u'S':
      return hostText(texts.totalSize, kTotalSizeRoom);
    case u'N':
    case u'P':
      return {};
    case u'K':
      return u"00";  // the dialog's field counter, which stays 0
    case u'k':
      return u"0";
    case u's':
      return u"Orvane Pro 3";
    case u'p':
      return u"|p";  // the disc number, put in by the merge-field writers
    case u'^':
      // Callers may pass no pointer; the macro then simply expands to nothing.
      if (disablesField) *disablesField = true;
      return {};
    default:
      // An unknown macro stands for its own character, so "||" writes one vertical bar.
      return std::u16string(1, c);
  }
}

// For the line "|Y-|m" x "A", quotes included, in March 2024 the bars hold 2024-03 and A, the x is
// skipped and nFieldCount is 2. If the last quote were missing there would still be two bars, but
// a count of 1.
TemplateFields expandDefaultsLine(std::string_view line, const std::tm& local,
                                  const MacroTexts& texts, std::u16string_view captionWord) {
  TemplateFields fields;
  bool inside = false, macro = false;
  FieldBar bar;
  const auto finish = [&](bool closed) {
    // The cut comes after expansion, so it is the expanded text that must fit the edit box.
    bar.text = std::u16string(plat::cutUtf16(bar.text, kFieldTextRoom));
    bar.closed = closed;
    fields.bars.push_back(bar);
  };
  for (const char16_t c : decodeLine(line)) {
    if (!inside) {
      if (c != u'"') continue;
      // Once 99 bars exist, the next opening quote ends the walk and the rest of the line is
      // ignored.
      if (fields.bars.size() >= static_cast<std::size_t>(kMaxFieldBars)) break;
      inside = true;
      // A default that ended in a vertical bar leaves the flag set, and it must not reach into the
      // next default.
      macro = false;
      bar = FieldBar{};
      bar.caption =
          std::u16string(captionWord) + u" " + u16(std::to_string(fields.bars.size() + 1));
    } else if (c == u'"') {
      // The quote is tested before the macro flag, so a quote after a vertical bar still closes
      // the default. An empty default also makes a bar and is counted.
      inside = false;
      finish(true);
      ++fields.nFieldCount;
    } else if (macro) {
      macro = false;
      bool disables = false;
      // The expansion isn't scanned again, so a vertical bar in a disc title, or the one in "|p",
      // stays as text.
      bar.text += expandMacro(c, local, texts, &disables);
      if (disables) bar.enabled = false;
    } else if (c == u'|') {
      macro = true;
    } else {
      bar.text += c;
    }
  }
  if (inside) finish(false);  // kept as a bar, not counted
  return fields;
}

}  // namespace labeldialogs
