// The job state file: the job's memory across runs of the queue manager.
// 1,308 bytes: a 32-byte header (product title "Orvane Pro 3" in 24 bytes,
// format version 1, record size 1276, both 32-bit little-endian) and the
// 1,276-byte job record. It lies beside the job file, named by the "jif" rule.
//
// Reading checks the header and the size, so a truncated file or one of
// another version is refused with a reason instead of being half-read. Every
// write replaces the whole file atomically, so a program killed mid-write
// leaves the old state or the new one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "queue/model/job_record.h"

namespace kestrin {

struct JobStateFile {
  static constexpr std::size_t kHeaderSize = 32;
  static constexpr std::size_t kFileSize = kHeaderSize + JobRecord::kSize;  // 1308
  static constexpr std::int32_t kVersion = 1;
  static constexpr const char* kProductTitle = "Orvane Pro 3";
  static constexpr const char* kExtension = "jif";

  // The state file of a job file: when the fourth character from the end is
  // '.', its last three characters become "jif" ("a.ovj" -> "a.jif");
  // otherwise ".jif" is appended, so every state file can be found again by
  // its extension.
  static std::filesystem::path pathForJob(const std::filesystem::path& jobFile);

  // True for a name the loader takes: not starting with '.', extension "jif".
  static bool isStateFileName(const std::string& fileName);

  // Header and record, kFileSize bytes.
  static std::string encode(const JobRecord& record);
  // The record of a whole file's bytes; nothing (with `error`) when the size
  // is not kFileSize, the title or version differ, or the record size is not
  // 1276.
  static std::optional<JobRecord> decode(std::string_view bytes, std::string* error = nullptr);

  static std::optional<JobRecord> read(const std::filesystem::path& path,
                                       std::string* error = nullptr);
  // Creates or replaces the file atomically.
  static bool write(const std::filesystem::path& path, const JobRecord& record,
                    std::string* error = nullptr);
  // SaveJobState: rewrites the record of an existing state file (atomically,
  // whole file); a file that no longer exists is not created again, so a
  // deleted job never comes back.
  static bool save(const std::filesystem::path& path, const JobRecord& record,
                   std::string* error = nullptr);
};

}  // namespace kestrin
