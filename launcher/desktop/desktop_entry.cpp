// Desktop entries of the suite's programs (see desktop_entry.h).
#include "launcher/desktop/desktop_entry.h"

#include "suite/programs.h"

namespace desktop {
namespace {

// A value of type "string": backslashes and control characters escaped.
std::string escapeValue(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// A description is one line in a menu.
std::string oneLine(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  return out;
}

}  // namespace

std::string execArgument(std::string_view argument) {
  static constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
  const bool quoted =
      argument.empty() || argument.find_first_of(kReserved) != std::string_view::npos;
  std::string out;
  if (quoted) out += '"';
  for (const char c : argument) {
    if (quoted && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
    out += c;
    if (c == '%') out += '%';  // a percent sign is no field code
  }
  if (quoted) out += '"';
  return out;
}

std::string entryFileName(const suite::AppInfo& app) { return std::string(app.icon) + ".desktop"; }

std::string desktopEntry(const suite::AppInfo& app, const std::filesystem::path& program) {
  std::string entry = "[Desktop Entry]\nType=Application\n";
  entry += "Name=" + escapeValue(app.title) + "\n";
  entry += "Comment=" + escapeValue(oneLine(app.defaultText)) + "\n";
  const bool opensFiles = app.mimeTypes && *app.mimeTypes;
  entry += "Exec=" + escapeValue(execArgument(program.string())) + (opensFiles ? " %F" : "") + "\n";
  entry += "Icon=" + std::string(app.icon) + "\n";
  entry += "Terminal=false\n";
  entry += "Categories=AudioVideo;DiscBurning;\n";
  if (app.mimeTypes && *app.mimeTypes) entry += "MimeType=" + std::string(app.mimeTypes) + "\n";
  if (&app == &suite::robotsManagerApp()) entry += "NoDisplay=true\n";
  return entry;
}

std::string mimePackage() {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
         "  <mime-type type=\"application/x-orvane-audio-project\">\n"
         "    <comment>Orvane audio project</comment>\n"
         "    <glob pattern=\"*.O3A\"/>\n"
         "    <glob pattern=\"*.o3a\"/>\n"
         "  </mime-type>\n"
         "</mime-info>\n";
}

}  // namespace desktop
