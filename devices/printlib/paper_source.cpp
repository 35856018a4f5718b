// The disc tray as paper source, and the user's own lpoptions defaults.
#include "devices/printlib/paper_source.h"

#include <cups/cups.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <system_error>

#include "devices/printlib/backends.h"
#include "devices/printlib/printer_bindings.h"
#include "platform/core/files.h"
#include "platform/core/text.h"

namespace plib {

namespace {

// One line of an lpoptions file, split into its parts.
struct LpLine {
  std::string keyword;  // "Dest" or "Default"; empty for a line kept as it is
  std::string name;     // the queue, with "/instance" when there is one
  std::vector<std::pair<std::string, std::string>> options;
  // setUserInputSlot writes this field back, not the parsed parts, so lines it does not change
  // keep their exact wording.
  std::string text;  // the line as read
};

std::vector<LpLine> readLpoptions(const std::filesystem::path& file) {
  std::vector<LpLine> lines;
  const auto bytes = plat::readFile(file, 1 << 20);
  if (!bytes) return lines;
  std::size_t pos = 0;
  while (pos < bytes->size()) {
    const auto nl = bytes->find('\n', pos);
    // The last line may lack its newline: nl is then npos, substr takes the rest, and pos moves to
    // the end to stop the loop.
    const std::string text = bytes->substr(pos, nl == std::string::npos ? nl : nl - pos);
    pos = nl == std::string::npos ? bytes->size() : nl + 1;
    LpLine line{{}, {}, {}, text};
    const std::string_view t = plat::trim(text);
    const auto first = t.find_first_of(" \t");
    const std::string_view keyword = t.substr(0, first);
    // A keyword with nothing after it names no queue, so such a line stays plain text with an
    // empty keyword.
    if (first != std::string_view::npos &&
        (plat::equalsNoCase(keyword, "Dest") || plat::equalsNoCase(keyword, "Default"))) {
      const std::string_view rest = plat::trim(t.substr(first));
      const auto nameEnd = rest.find_first_of(" \t");
      line.keyword = std::string(keyword);
      line.name = std::string(rest.substr(0, nameEnd));
      if (nameEnd != std::string_view::npos) {
        cups_option_t* options = nullptr;
        // The view is copied because cupsParseOptions needs a zero-terminated string. The parsed
        // pairs are copied too, before cupsFreeOptions releases them.
        const std::string encoded(rest.substr(nameEnd));
        const int count = cupsParseOptions(encoded.c_str(), 0, &options);
        for (int i = 0; i < count; ++i)
          line.options.emplace_back(options[i].name, options[i].value);
        cupsFreeOptions(count, options);
      }
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

// A value as cupsParseOptions reads it back.
std::string quotedValue(std::string_view value) {
  // An empty value takes the quoted path and comes out as "", so the option keeps a visible value.
  if (!value.empty() && value.find_first_of(" \t\"'\\") == std::string_view::npos)
    return std::string(value);
  std::string out = "\"";
  for (const char c : value) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string formatLine(const LpLine& line) {
  std::string out = line.keyword + " " + line.name;
  for (const auto& [name, value] : line.options) out += " " + name + "=" + quotedValue(value);
  return out;
}

// The name includes any instance, so a line for "label/draft" does not count as the queue "label".
bool isQueueLine(const LpLine& line, std::string_view queue) {
  return !line.keyword.empty() && plat::equalsNoCase(line.name, queue);
}

// Keeps only letters and digits, in lower case: "CDTray" and "cd-tray" both become "cdtray". The
// unsigned char matters, as isalnum is undefined for negative values.
std::string normalised(std::string_view source) {
  std::string out;
  for (const unsigned char c : source)
    if (std::isalnum(c)) out += static_cast<char>(std::tolower(c));
  return out;
}

}  // namespace

std::filesystem::path userLpoptionsPath() {
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : "/") / ".cups" / "lpoptions";
}

// Names without a letter or digit match nothing, not even themselves; otherwise "-" and "_" would
// count as the same slot.
bool sameSource(std::string_view a, std::string_view b) {
  return !normalised(a).empty() && normalised(a) == normalised(b);
}

std::optional<std::string> discTraySource(const std::vector<std::string>& sources) {
  for (const std::string& s : sources)
    if (plat::equalsNoCase(s, "disc")) return s;
  // The order of the parts outranks the order of the sources: from "dvd-1", "cd-2" the result is
  // "cd-2". The queue's own spelling is returned, since it goes back to CUPS as the option's
  // value.
  for (const char* part : {"disc", "cd", "dvd"})
    for (const std::string& s : sources)
      if (plat::foldCase(s).find(plat::foldCase(part)) != std::string::npos) return s;
  for (const std::string& s : sources)
    if (plat::equalsNoCase(s, "manual")) return s;
  return std::nullopt;
}

std::optional<std::string> userInputSlot(std::string_view queue) {
  for (const LpLine& line : readLpoptions(userLpoptionsPath())) {
    if (!isQueueLine(line, queue)) continue;
    // Within a line "media-source" wins over "InputSlot" wherever each stands. A line of the queue
    // with neither does not end the search; a later one may still answer.
    for (const char* option : {"media-source", "InputSlot"})
      for (const auto& [name, value] : line.options)
        if (plat::equalsNoCase(name, option)) return value;
  }
  return std::nullopt;
}

bool setUserInputSlot(std::string_view queue, std::string_view slot, std::string* error) {
  const std::filesystem::path file = userLpoptionsPath();
  std::vector<LpLine> lines = readLpoptions(file);
  // The first line of the queue is the one to change, because userInputSlot reads from the top and
  // so finds the new slot before any later line's.
  auto it = std::find_if(lines.begin(), lines.end(),
                         [&](const LpLine& l) { return isQueueLine(l, queue); });
  if (it == lines.end()) {
    lines.push_back(LpLine{"Dest", std::string(queue), {}, {}});
    it = std::prev(lines.end());
  }
  std::erase_if(it->options, [](const auto& o) {
    return plat::equalsNoCase(o.first, "media-source") || plat::equalsNoCase(o.first, "InputSlot");
  });
  it->options.emplace_back("media-source", std::string(slot));
  // The text must be rebuilt after the options change, as only the text is written below.
  it->text = formatLine(*it);

  std::string text;
  for (const LpLine& line : lines) text += line.text + "\n";
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  // This replaces the folder's permissions, also when it already existed: group and others lose
  // access.
  std::filesystem::permissions(file.parent_path(), std::filesystem::perms::owner_all, ec);
  return plat::atomicReplace(file, text, error);
}

PaperSourceResult useDiscTrayPaperSource(std::string_view printer, std::string* error) {
  std::string queue(plat::trim(printer));
  if (const auto bound = printerBinding(queue)) {
    // A binding that names the source has chosen it.
    if (!bound->mediaSource.empty()) return PaperSourceResult::DiscTray;
    // From here on the CUPS name counts, not the device's: the default is saved under the queue,
    // where jobOptions looks it up when printing.
    queue = bound->queue;
  } else if (findSimDevice(queue)) {
    return PaperSourceResult::DiscTray;
  }
  const auto sources = cupsMediaSources(queue, error);
  // An empty list is not a failure here: the queue was found but names no sources, which ends in
  // NoDiscTray below.
  if (!sources) return PaperSourceResult::NoSuchPrinter;
  const auto tray = discTraySource(*sources);
  if (!tray) {
    if (error) *error = "the CUPS queue " + queue + " offers no disc tray";
    return PaperSourceResult::NoDiscTray;
  }
  // A default that differs only in spelling, such as "Disc" for "disc", is left alone and the file
  // is not rewritten.
  if (const auto current = userInputSlot(queue); current && sameSource(*current, *tray))
    return PaperSourceResult::DiscTray;
  return setUserInputSlot(queue, *tray, error) ? PaperSourceResult::DiscTray
                                               : PaperSourceResult::NotSaved;
}

}  // namespace plib
