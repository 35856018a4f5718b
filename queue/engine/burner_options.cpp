// The image burner's action of a job; see burner_options.h.
#include "queue/engine/burner_options.h"

#include <system_error>

#include "suite/job.h"

namespace kestrin {

// Both functions read the job file anew on each call: the first falls back to the record's flags
// when that fails, the second reports the failure as the problem.
std::string imageBurnerAction(const JobRecord& record) {
  bool emulate = record.bEmulate, emulateBurn = false, verify = record.bVerify;
  if (const auto read = jobfile::readJobSettings(record.szJobFile)) {
    const jobfile::Job& job = read->job;
    emulate = emulate || job.emulation == jobfile::Emulation::EmulateOnly;
    emulateBurn = job.emulation == jobfile::Emulation::EmulateBeforeBurning;
    verify = verify || job.verify;
  }
  // Emulation only wins: a record with bEmulate set gives "EMULATE" even if the file asks for
  // EmulateBeforeBurning.
  std::string action = emulate ? "EMULATE" : emulateBurn ? "EMULATEBURN" : "burn";
  if (verify) action += "/VERIFY";
  return action;
}

std::string videoSourceProblem(const std::filesystem::path& jobFile) {
  const auto read = jobfile::readJobSettings(jobFile);
  if (!read) return "the job file [" + jobFile.string() + "] cannot be read";
  const std::string& source = read->videoSource;
  std::error_code ec;
  const std::filesystem::path ifo = std::filesystem::path(source) / "VIDEO_TS" / "VIDEO_TS.IFO";
  // An empty source would leave the relative path VIDEO_TS/VIDEO_TS.IFO, which could match in the
  // working directory; with ec, a failed lookup gives false instead of throwing.
  if (source.empty() || !std::filesystem::is_regular_file(ifo, ec))
    return "the DVD-Video folder [" + source + "] holds no VIDEO_TS with its VIDEO_TS.IFO";
  return {};
}

}  // namespace kestrin
