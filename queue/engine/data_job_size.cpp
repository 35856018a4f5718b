// The size check of a data job; see data_job_size.h.
#include "queue/engine/data_job_size.h"

#include <sys/stat.h>

#include <system_error>

#include "suite/disc_capacity.h"
#include "suite/jobfile.h"

namespace kestrin {

std::string dataJobSizeProblem(const std::string& discType,
                               const std::filesystem::path& jobFile) {
  if (!suite::usableDiscKb(discType)) return {};
  std::uint64_t kb = 0;
  const bool read = jobfile::forEachLine(jobFile, [&kb](jobfile::Line&& line) {
    if (line.key != "DATA" && line.key != "FILE") return true;
    const std::size_t at = line.value.find('<');
    if (at == std::string::npos) return true;  // an empty folder
    // One stat a file: a source that is missing or no regular file is left
    // to the burner, which tells.
    struct stat facts {};
    if (::stat(line.value.c_str() + at + 1, &facts) == 0 && S_ISREG(facts.st_mode))
      kb += (static_cast<std::uint64_t>(facts.st_size) + 2047) / 2048 * 2;
    return true;
  });
  if (!read) return {};
  const std::string why = suite::overfullText(kb, discType);
  return why.empty() ? why : "its files take " + why;
}

bool dataJobCheckedOffThread(const JobRecord& record) {
  if (std::string(record.szJobType) != "Burn Data" || !suite::usableDiscKb(record.szDiscType))
    return false;
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(record.szJobFile, ec);
  return !ec && size >= kDataCheckOffThreadBytes;
}

}  // namespace kestrin
