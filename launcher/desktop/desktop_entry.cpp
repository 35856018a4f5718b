// Desktop entries of the suite's programs (see desktop_entry.h).
#include "launcher/desktop/desktop_entry.h"

#include "suite/programs.h"

namespace desktop {
namespace {

// A value of type "string": backslashes and control characters escaped.
std::string escapeValue(std::string_view text) {
  std::string out;
  // Working byte by byte leaves UTF-8 text unchanged, as none of the escaped characters occurs
  // inside a multi-byte sequence.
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
  // This has to run before escapeValue, which would turn a line break into a visible \n sequence
  // instead of a blank.
  std::string out(text);
  for (char& c : out)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  return out;
}

// What a desktop's search finds a program by besides its title: the kind
// of program it is and the words of its task.
struct SearchTerms {
  std::string_view program, genericName, keywords;
};

// The first column must equal AppInfo's program exactly. The other two are written to the entry
// unescaped, so they may hold no backslash or control character, and each keyword list ends with a
// semicolon as the format's lists do.
constexpr SearchTerms kSearchTerms[] = {
    {"OrvanePro3", "Disc Publishing Suite",
     "burn;disc;CD;DVD;Blu-ray;copy;label;print;robot;autoloader;publishing;"},
    {"Harnel", "Disc Robot Manager", "robot;autoloader;disc;publishing;"},
    {"Sorvik", "Audio CD Burner", "burn;audio;music;CD;CD-Text;disc;"},
    {"Tandrel", "Box Set Disc Copier", "box set;copy;burn;label;print;CD;DVD;disc;"},
    {"Pellara", "Data Disc Burner", "burn;data;files;folders;CD;DVD;Blu-ray;disc;"},
    {"Fennic", "Disc Label Printer", "label;print;printer;CD;DVD;disc;"},
    {"Raskel", "Disc Image Burner", "burn;image;ISO;MDS;CD;DVD;Blu-ray;disc;"},
    {"Morvet", "Disc Copier", "copy;duplicate;burn;master;CD;DVD;disc;"},
    {"Halvek", "Disc Image Reader", "image;ISO;read;rip;backup;CD;DVD;disc;"},
    {"Brenlo", "Disc to Hard Disk Copier", "copy;files;read;backup;hard disk;CD;DVD;disc;"},
    {"Kestrin", "Disc Job Queue", "queue;jobs;burn;print;label;robot;disc;"},
    {"Wendra", "Disc Eraser", "erase;blank;rewritable;CD-RW;DVD-RW;CD;DVD;disc;"},
    {"Nollis", "Disc Image Maker", "image;ISO;make;files;data;disc;"},
    {"Galdra", "Interleave Disc Copier", "copy;duplicate;burn;master;interleave;CD;DVD;disc;"},
};

// Null for a program without a row; its entry then has no GenericName and no Keywords line.
const SearchTerms* searchTermsOf(std::string_view program) {
  for (const SearchTerms& terms : kSearchTerms)
    if (terms.program == program) return &terms;
  return nullptr;
}

}  // namespace

std::string execArgument(std::string_view argument) {
  static constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
  // An empty argument is quoted too, or it would vanish from the command line.
  const bool quoted =
      argument.empty() || argument.find_first_of(kReserved) != std::string_view::npos;
  std::string out;
  if (quoted) out += '"';
  for (const char c : argument) {
    // These four need a backslash inside quotes. They are all in kReserved, so an argument holding
    // one is always quoted. For example, /opt/My $Disc/50% becomes "/opt/My \$Disc/50%%".
    if (quoted && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
    out += c;
    if (c == '%') out += '%';  // a percent sign is no field code
  }
  if (quoted) out += '"';
  return out;
}

// The icon name also serves the Icon line and the installed picture's file name, so the three
// change together.
std::string entryFileName(const suite::AppInfo& app) { return std::string(app.icon) + ".desktop"; }

std::string desktopEntry(const suite::AppInfo& app, const std::filesystem::path& program) {
  std::string entry = "[Desktop Entry]\nType=Application\n";
  entry += "Name=" + escapeValue(app.title) + "\n";
  if (const SearchTerms* terms = searchTermsOf(app.program))
    entry += "GenericName=" + std::string(terms->genericName) + "\n";
  entry += "Comment=" + escapeValue(oneLine(app.defaultText)) + "\n";
  if (const SearchTerms* terms = searchTermsOf(app.program))
    entry += "Keywords=" + std::string(terms->keywords) + "\n";
  const bool opensFiles = app.mimeTypes && *app.mimeTypes;
  // Two layers of escaping apply, in this order: first the Exec quoting, then that of string
  // values, which doubles the backslashes of the first (\$ becomes \\$). %F is added last, because
  // execArgument would double its percent sign and make it plain text.
  entry += "Exec=" + escapeValue(execArgument(program.string())) + (opensFiles ? " %F" : "") + "\n";
  entry += "Icon=" + std::string(app.icon) + "\n";
  entry += "Terminal=false\n";
  entry += "Categories=AudioVideo;DiscBurning;\n";
  if (app.mimeTypes && *app.mimeTypes) entry += "MimeType=" + std::string(app.mimeTypes) + "\n";
  // The object's address is compared, not its contents, so a copy of the robots manager's AppInfo
  // would get a visible entry.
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
