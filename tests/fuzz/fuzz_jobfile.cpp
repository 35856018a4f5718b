// Job files (".ovj"): the codec every reader uses, the queue manager's job
// record, the audio job's tracks and the data burner's disc tree.
#include "queue/model/job_reader.h"
#include "suite/audio_job.h"
#include "suite/jobfile.h"
#include "tests/fuzz/fuzz_input.h"
#include "tools/trimbel/disc_tree.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto lines = jobfile::parse(fuzzinput::bytes(data, size));
  kestrin::JobRecord record;
  kestrin::JobLabelPlan plan;
  kestrin::applyJobLines(record, lines, &plan);
  kestrin::refusalReason(record, lines, 999);
  audiojob::audioJobOf(lines);
  trimbel::DataJob job;
  trimbel::loadContent(lines, job);
  return 0;
}
