// What the data burner's steps share (see burner_run.h).
#include "tools/trimbel/burner_run.h"

#include <cstdio>

namespace trimbel {

void BurnerRun::trace(const std::string& text) const { std::printf("%s\n", text.c_str()); }

bool buildTree(BurnerRun& run, FileTree& tree) {
  run.log.write("Start BuildISO9660JolietFileTree");
  std::string error;
  if (!buildFileTree(run.job, run.item, tree, error)) {
    run.log.write("The file tree cannot be built: " + error);
    return false;
  }
  for (const auto& s : tree.skipped) run.log.write("File left out: " + s);
  run.trace(run.job.fileSystem == kUdf ? "StarBurn_UDF2_ISO9660FileTreeCreate(...) OK"
                                       : "StarBurn_ISO2_ISO9660FileTreeCreate(...) OK");
  return true;
}

}  // namespace trimbel
