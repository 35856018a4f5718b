// The merge-field file of a template (see merge_fields.h).
#include "labels/print/dialogs/model/merge_fields.h"

#include "platform/core/files.h"

namespace labeldialogs {

bool writeMergeFieldFile(const std::filesystem::path& file, const std::string& record,
                         int records) {
  std::string text;
  for (int i = 0; i < records; ++i) text += record + "\r\n";
  return plat::atomicReplace(file, text);
}

}  // namespace labeldialogs
