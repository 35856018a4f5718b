// The default field texts of a template design and its field bars.
//
// Beside each template ("Cover.jve") lies a one-line defaults file
// ("Cover.txt"): each default is the text between a double quote and the
// next; text outside quotes is ignored. Inside a default a vertical bar
// starts a macro, selected by the character after it (the date and time of
// the expansion, the disc texts a host gives, and a few fixed texts; see
// expandMacro). Each default becomes a field bar: a caption ("Field 1") and
// the text the user may edit before the template is rendered.
#pragma once

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace labeldialogs {

inline constexpr int kMaxFieldBars = 99;
// What a field's edit box holds, in UTF-16 units.
inline constexpr std::size_t kFieldTextRoom = 128;
// The first line of a defaults file counts, up to this many bytes.
inline constexpr std::size_t kDefaultsLineRoom = 4095;

// Texts a host gives the macros T, t and S (disc type, disc title, total
// size); their rooms in UTF-16 units, terminator included, are 16, 16, 24.
struct MacroTexts {
  std::u16string discType;
  std::u16string discTitle;
  std::u16string totalSize;
};

struct FieldBar {
  std::u16string caption;  // the caption word, a blank and the bar's number
  std::u16string text;     // at most kFieldTextRoom units
  bool enabled = true;     // false when the default holds the macro '^'
  bool closed = false;     // the default was closed by its second quote
};

struct TemplateFields {
  std::vector<FieldBar> bars;  // one per default, the last possibly unclosed
  int nFieldCount = 0;         // the closed defaults: the fields a host reads
};

// The defaults file of a template: its path with the last three characters
// replaced by "txt".
std::filesystem::path templateDefaultsPath(const std::filesystem::path& templatePath);

// The first line of a defaults file (without its line end, cut to
// kDefaultsLineRoom bytes), or nothing when the file is missing or unreadable.
std::optional<std::string> readDefaultsLine(const std::filesystem::path& defaultsFile);

// The expansion of the macro selected by `c` at the local time `local`.
// `disablesField` is set for '^'.
std::u16string expandMacro(char16_t c, const std::tm& local, const MacroTexts& texts,
                           bool* disablesField = nullptr);

// The field bars of a defaults line. The line is 8-bit text: UTF-8 when it is
// valid UTF-8, otherwise each byte is the character of that number (Latin-1),
// so no byte is lost. At most kMaxFieldBars bars are made; a text longer than
// its edit box holds is cut there.
TemplateFields expandDefaultsLine(std::string_view line, const std::tm& local,
                                  const MacroTexts& texts, std::u16string_view captionWord);

}  // namespace labeldialogs
