// Job files (".ovj"): the codec every reader uses (whole and line by line,
// which must agree, and as every line through UTF-16 would read), the queue
// manager's job record, the audio job's tracks and the data burner's disc
// tree, read from the lines and from the file; the settings read a line at a
// time, and the queue manager's record from the keys before the first DATA
// line.
#include <algorithm>
#include <cstdlib>

#include "platform/core/text.h"
#include "queue/model/job_reader.h"
#include "queue/model/job_state_file.h"
#include "suite/job.h"
#include "suite/audio_job.h"
#include "suite/jobfile.h"
#include "tests/fuzz/fuzz_input.h"
#include "tools/trimbel/disc_tree.h"

namespace {

// The lines of a job file the slow way, every line through UTF-16: what the
// splitter's shortcuts for ASCII lines must agree with.
std::vector<jobfile::Line> slowLines(std::string_view bytes) {
  std::vector<std::u16string> texts;
  const bool le = bytes.substr(0, 2) == "\xFF\xFE", be = bytes.substr(0, 2) == "\xFE\xFF";
  if (le || be) {
    std::string body(bytes.substr(2));
    if (be)
      for (std::size_t i = 0; i + 1 < body.size(); i += 2) std::swap(body[i], body[i + 1]);
    texts.emplace_back();
    for (const char16_t unit : plat::utf16FromLeBytes(body)) {
      if (unit == u'\r' || unit == u'\n') texts.emplace_back();
      else texts.back().push_back(unit);
    }
  } else {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    std::string piece;
    for (const char c : bytes) {
      if (c == '\r' || c == '\n') {
        texts.push_back(plat::utf8ToUtf16(piece));
        piece.clear();
      } else {
        piece.push_back(c);
      }
    }
    texts.push_back(plat::utf8ToUtf16(piece));
  }
  std::vector<jobfile::Line> lines;
  for (std::u16string_view text : texts) {
    while (!text.empty() && text.back() < 0x20) text.remove_suffix(1);
    if (text.empty()) continue;
    const std::size_t eq = text.find(u'=');
    lines.push_back({plat::utf16ToUtf8(text.substr(0, eq)),
                     eq == std::u16string_view::npos ? std::string()
                                                     : plat::utf16ToUtf8(text.substr(eq + 1))});
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto lines = jobfile::parse(fuzzinput::bytes(data, size));
  if (lines != slowLines(fuzzinput::bytes(data, size))) std::abort();
  kestrin::JobRecord record;
  kestrin::JobLabelPlan plan;
  kestrin::applyJobLines(record, lines, &plan);
  kestrin::refusalReason(record, lines, 999);
  audiojob::audioJobOf(lines);
  trimbel::DataJob job;
  trimbel::loadContent(lines, job);

  const auto file = fuzzinput::asFile("job.ovj", fuzzinput::bytes(data, size));
  std::vector<jobfile::Line> streamed;
  jobfile::ReadFailure failure = jobfile::ReadFailure::CannotRead;
  const bool whole = jobfile::forEachLine(
      file,
      [&streamed](jobfile::Line&& line) {
        streamed.push_back(std::move(line));
        return true;
      },
      nullptr, 64, &failure);
  // A readable file is read whole, or stopped by a line over the cap: it is
  // never "cannot be read".
  if (failure != (whole ? jobfile::ReadFailure::None : jobfile::ReadFailure::LineTooLong))
    std::abort();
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
