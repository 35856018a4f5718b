// The renderer's output names and command line.
#include "labels/render/client/render_outputs.h"

#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace labels {
namespace {

// A caller's log takes no more than this of a renderer's notes.
constexpr std::size_t kMaxRenderNotes = 20;
// Counted in bytes, so a longer note is cut at 400 wherever that falls in its text.
constexpr std::size_t kMaxRenderNoteBytes = 400;

}  // namespace

// += appends to the name itself, where /= would add a path component: "a.jvd" becomes "a.jvd~".
fs::path advancedCopyPath(const fs::path& design) {
  fs::path copy = design;
  copy += "~";
  return copy;
}

// stem drops only the last extension, so "x/a.b.jvd" gives "x/a.b~.bmp".
fs::path renderedBitmapPath(const fs::path& design) {
  return design.parent_path() / (design.stem().string() + "~.bmp");
}

fs::path renderNotesPath(const fs::path& design) {
  return design.parent_path() / (design.stem().string() + "~.txt");
}

// Reading uses the notes up: the file is removed, so a second call finds none. A missing file
// simply gives an empty list.
std::vector<std::string> takeRenderNotes(const fs::path& design) {
  const fs::path file = renderNotesPath(design);
  std::vector<std::string> notes;
  std::ifstream in(file, std::ios::binary);
  // The count is tested before a line is read, and blank lines do not use up the limit.
  for (std::string line; notes.size() < kMaxRenderNotes && std::getline(in, line);)
    if (!line.empty()) notes.push_back(line.substr(0, kMaxRenderNoteBytes));
  in.close();
  std::error_code ignored;
  fs::remove(file, ignored);
  return notes;
}

bool takeAdvancedCopy(const fs::path& design, std::string* why) {
  const fs::path advanced = advancedCopyPath(design);
  std::error_code ec;
  if (!fs::is_regular_file(advanced, ec)) {
    if (why)
      *why = "the label renderer left no advanced design, so the next label would repeat this one";
    return false;
  }
  // On POSIX this replaces the existing design. A failed rename lands in ec instead of throwing.
  fs::rename(advanced, design, ec);
  if (ec && why)
    *why = "cannot rename " + advanced.string() + " to " + design.string() + ": " + ec.message();
  return !ec;
}

// For process 42, "a~.bmp" becomes "a~.bmp.42.tmp"; the number keeps processes writing the same
// output apart.
fs::path outputTemporaryPath(const fs::path& output, pid_t pid) {
  fs::path temporary = output;
  temporary += "." + std::to_string(pid) + ".tmp";
  return temporary;
}

// Each option and its value form one element, so a path with spaces stays whole in the list.
std::vector<std::string> renderArguments(const fs::path& design, const fs::path& mergeFieldFile) {
  std::vector<std::string> args{"--Source=" + design.string()};
  if (!mergeFieldFile.empty()) args.push_back("--LOADMERFILD=" + mergeFieldFile.string());
  return args;
}

std::string describeRenderExit(int exitCode) {
  switch (exitCode) {
    case kRenderOk:
      return "the label was rendered";
    case kRenderNoSource:
      return "no label design was named";
    case kRenderCannotOpen:
      return "the label design does not open";
    case kRenderRefused:
      return "the label design is newer than the renderer or not whole";
    case kRenderNotWritten:
      return "the rendered label could not be written";
    default:
      // Takes every status outside RenderExit and keeps the number for the log.
      return "the label renderer ended abnormally (status " + std::to_string(exitCode) + ")";
  }
}

}  // namespace labels
