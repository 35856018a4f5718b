// What the data burner's steps share (see burner_run.h).
#include "tools/trimbel/burner_run.h"

#include <cctype>
#include <cstdio>

namespace trimbel {

// Flushed after every line, because standard output is buffered in blocks when it goes to a pipe
// or file.
void BurnerRun::trace(const std::string& text) const {
  std::printf("%s\n", text.c_str());
  std::fflush(stdout);
}

Outcome sourceFailure(const std::string& source) {
  return {false, source.empty() ? "Source" : "Source\n" + source};
}

// "E:\" is cut to "E:" and accepted, while "E:\x.iso" is too long and counts as a file path.
bool isDriveTarget(std::string_view target) {
  if (target.size() == 3 && target[2] == '\\') target.remove_suffix(1);
  return target.size() == 2 && target[1] == ':' &&
         std::isalpha(static_cast<unsigned char>(target[0]));
}

// Files left out are only logged and the build still succeeds. `lastBuild` goes to buildFileTree
// unchanged.
bool buildTree(BurnerRun& run, FileTree& tree, bool lastBuild) {
  run.log.write("Start BuildISO9660JolietFileTree");
  std::string error;
  if (!buildFileTree(run.job, run.item, tree, error, lastBuild)) {
    run.log.write("The file tree cannot be built: " + error);
    return false;
  }
  for (const auto& s : tree.skipped) run.log.write("File left out: " + s);
  run.trace(run.job.fileSystem == kUdf ? "Pyrith_UDF2_ISO9660FileTreeCreate(...) OK"
                                       : "Pyrith_ISO2_ISO9660FileTreeCreate(...) OK");
  return true;
}

}  // namespace trimbel
