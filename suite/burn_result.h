// The last record a worker tool sent about a disc of a queued job, kept
// beside the job file so that the queue manager learns the outcome of a burn
// even when it was not running to receive it (closed or killed mid-burn):
// ".<job file name>.<drive letter>.result" in the job's queue folder. The
// name begins with '.', so the queue loader passes it by. The tool writes
// it, whole and atomically, at its start and with every record but
// "Progress"; the queue manager reads it at its next start and removes it
// once it has handled the burn.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace suite {

struct BurnResult {
  long pid = 0;        // the tool's process
  std::string sender;  // as in the record ("Trimbor")
  std::string action;  // the stage ("Burning", "Verifying")
  std::string result;  // "Running" until the first record, then the record's word
  std::string info;    // line feeds become blanks
};

// The result file of a job file and a drive ("E:"), or empty when the job
// file does not lie directly in a robot's queue folder or the target is no
// drive: other callers' folders are never written.
std::filesystem::path burnResultFile(const std::filesystem::path& jobFile, std::string_view drive);
// Every result file of a drive in a queue folder.
std::vector<std::filesystem::path> burnResultFilesOf(const std::filesystem::path& queueFolder,
                                                     std::string_view drive);
// Every result file of a job file.
std::vector<std::filesystem::path> burnResultFilesOfJob(const std::filesystem::path& jobFile);

bool writeBurnResult(const std::filesystem::path& file, const BurnResult& result);
// Nothing when the file is missing or does not parse.
std::optional<BurnResult> readBurnResult(const std::filesystem::path& file);

}  // namespace suite
