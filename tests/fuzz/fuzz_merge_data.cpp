// Merge data: the records and columns of a design's merge data file, read
// with the quoting rule of the merge-field lines.
#include "labels/render/engine/merge_data.h"
#include "suite/merge_line.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = fuzzinput::bytes(data, size);
  for (const std::string& record : suite::splitMergeRecords(bytes, ",", "\""))
    suite::splitMergeColumns(record, ",", "\"");
  fuzzinput::asFile("merge.txt", bytes);
  design::BasicDataBody settings;
  settings.mergePath = u"merge.txt";
  settings.recordNumber = size > 0 ? data[0] % 8 : 1;
  settings.headerLine = size > 1 && (data[1] & 1);
  ulvic::MergeData merge(settings, fuzzinput::folder());
  if (const auto record = merge.textRecord()) merge.column(*record, 2);
  if (const auto record = merge.pictureRecord()) merge.column(*record, 1);
  return 0;
}
