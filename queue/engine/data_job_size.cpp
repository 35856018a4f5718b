// The size check of a data job; see data_job_size.h.
#include "queue/engine/data_job_size.h"

#include <filesystem>
#include <system_error>

#include "suite/disc_capacity.h"
#include "suite/jobfile.h"

namespace kestrin {

std::string dataJobSizeProblem(const JobRecord& record) {
  const std::string discType = record.szDiscType;
  if (!suite::usableDiscKb(discType)) return {};
  const auto lines = jobfile::load(record.szJobFile);
  if (!lines) return {};
  std::uint64_t kb = 0;
  for (const jobfile::Line& line : *lines) {
    if (line.key != "DATA" && line.key != "FILE") continue;
    const std::size_t at = line.value.find('<');
    if (at == std::string::npos) continue;  // an empty folder
    std::error_code error;
    const std::filesystem::path source = line.value.substr(at + 1);
    if (!std::filesystem::is_regular_file(source, error)) continue;  // the burner tells
    const std::uintmax_t bytes = std::filesystem::file_size(source, error);
    if (!error) kb += (bytes + 2047) / 2048 * 2;
  }
  const std::string why = suite::overfullText(kb, discType);
  return why.empty() ? why : "its files take " + why;
}

}  // namespace kestrin
