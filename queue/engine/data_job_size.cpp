// The check of a data job's files; see data_job_size.h.
#include "queue/engine/data_job_size.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "devices/burnlib/image/tree.h"
#include "platform/core/text.h"
#include "suite/disc_capacity.h"
#include "suite/disc_path.h"
#include "suite/job.h"
#include "suite/jobfile.h"

namespace kestrin {

namespace {

std::string trimmedFront(const std::string& value) {
  return value.substr(std::min(value.size(), value.find_first_not_of(" \t")));
}

}  // namespace

std::string dataJobProblem(const std::string& discType, const std::filesystem::path& jobFile) {
  const bool measured = suite::usableDiscKb(discType).has_value();
  std::uint64_t kb = 0;
  bool ignoreMissing = false;
  std::string missing;  // the first source that does not exist
  std::string refused;  // why a source cannot go on a disc
  const bool read = jobfile::forEachLine(jobFile, [&](jobfile::Line&& raw) {
    const jobfile::Line line = jobfile::keyedLine(raw);
    if (line.key == "OPTION") {
      ignoreMissing =
          ignoreMissing || plat::upperCase(plat::trim(line.value)) == "IGNORE MISSING FILE";
      return true;
    }
    if (line.key != "DATA" && line.key != "FILE") return true;
    const jobfile::DataEntry entry = jobfile::dataEntryOf(trimmedFront(line.value));
    // The disc path first, by the data burner's own rule: a name it refuses
    // would fail the job only once a blank is in the writer.
    if (const std::string why = jobfile::discPathProblem(jobfile::discPathNames(entry.discPath),
                                                         !entry.sourcePath.empty());
        !why.empty()) {
      refused = "its disc path [" + jobfile::visibleDiscPath(entry.discPath) + "] " + why;
      return false;
    }
    if (entry.sourcePath.empty()) return true;  // an empty folder of the disc
    // One stat a file, and the burner's own check of a file source (a
    // folder, a FIFO, a device, an unreadable or a /proc file is refused).
    struct stat facts {};
    if (::stat(entry.sourcePath.c_str(), &facts) != 0 && errno == ENOENT) {
      if (missing.empty()) missing = entry.sourcePath;
      return true;
    }
    if (S_ISDIR(facts.st_mode)) {
      refused = plat::format(
          "its source [%s] is a folder (the files of a folder are named one "
          "by one)",
          entry.sourcePath.c_str());
      return false;
    }
    if (const burn::image::Result checked = burn::image::checkFileSource(entry.sourcePath);
        !checked) {
      refused = "a source cannot go on a disc: " + checked.message();
      return false;
    }
    kb += (static_cast<std::uint64_t>(facts.st_size) + 2047) / 2048 * 2;
    return true;
  });
  if (!refused.empty()) return refused;
  if (!missing.empty() && !ignoreMissing)
    return plat::format("its source [%s] does not exist", missing.c_str());
  if (!read || !measured) return {};
  const std::string why = suite::overfullText(kb, discType);
  return why.empty() ? why : "its files take " + why;
}

bool dataJobCheckedOffThread(const JobRecord& record) {
  if (std::string(record.szJobType) != "Burn Data") return false;
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(record.szJobFile, ec);
  return !ec && size >= kDataCheckOffThreadBytes;
}

}  // namespace kestrin
