// Job files (".ovj"): the codec every reader uses (whole and line by line,
// which must agree), the queue manager's job record, the audio job's tracks
// and the data burner's disc tree, read from the lines and from the file;
// the settings read a line at a time, and the queue manager's record from
// the keys before the first DATA line.
#include <algorithm>
#include <cstdlib>

#include "queue/model/job_reader.h"
#include "queue/model/job_state_file.h"
#include "suite/job.h"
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

  const auto file = fuzzinput::asFile("job.ovj", fuzzinput::bytes(data, size));
  std::vector<jobfile::Line> streamed;
  const bool whole = jobfile::forEachLine(
      file,
      [&streamed](jobfile::Line&& line) {
        streamed.push_back(std::move(line));
        return true;
      },
      nullptr, 64);
  // The lines streamed are those parse() gives, up to a line over the cap.
  if (streamed.size() > lines.size() ||
      !std::equal(streamed.begin(), streamed.end(), lines.begin()) ||
      (whole && streamed.size() != lines.size()))
    std::abort();
  trimbel::DataJob fromFile;
  trimbel::loadContentFromFile(file, fromFile);

  // The settings read a line at a time are the lines that are no payload.
  std::vector<jobfile::Line> expected;
  for (const auto& line : streamed)
    if (!jobfile::isPayloadKey(jobfile::keyedLine(line).key)) expected.push_back(line);
  const auto settings = jobfile::loadSettings(file, nullptr, jobfile::Until::End, 64);
  if (bool(settings) != whole || (settings && *settings != expected)) std::abort();
  jobfile::readJobSettings(file);
  // The queue manager's record from the keys before the first DATA line is
  // the one it made from the whole file.
  if (const auto head = jobfile::loadSettings(file, nullptr, jobfile::Until::FirstData, 64)) {
    kestrin::JobRecord fromHead;
    kestrin::JobLabelPlan headPlan;
    kestrin::applyJobLines(fromHead, *head, &headPlan);
    if (kestrin::JobStateFile::encode(fromHead) != kestrin::JobStateFile::encode(record) ||
        headPlan.mergeFieldLine() != plan.mergeFieldLine() ||
        kestrin::refusalReason(fromHead, *head, 999) != kestrin::refusalReason(record, lines, 999))
      std::abort();
  }
  return 0;
}
