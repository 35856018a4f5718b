// The merge-field file of a template (see merge_fields.h).
#include "labels/print/dialogs/model/merge_fields.h"

#include "labels/print/dialogs/model/template_fields.h"
#include "platform/core/files.h"
#include "platform/core/text.h"
#include "suite/merge_line.h"

namespace labeldialogs {

std::string mergeFieldRecord(const std::vector<std::u16string>& fields, int discNumber,
                             std::string_view joiner) {
  std::vector<std::string> texts;
  texts.reserve(fields.size());
  for (const std::u16string& field : fields)
    texts.push_back(plat::utf16ToUtf8(withDiscNumber(field, discNumber)));
  return suite::joinMergeFields(texts, joiner);
}

bool writeMergeFieldFile(const std::filesystem::path& file, const std::string& record,
                         int records) {
  std::string text;
  for (int i = 0; i < records; ++i) text += record + "\r\n";
  return plat::atomicReplace(file, text);
}

}  // namespace labeldialogs
