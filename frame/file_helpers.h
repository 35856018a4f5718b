// Small file and text helpers every GUI program of the suite shares: the
// 8-bit/UTF-16 conversion, free space of a drive, copying a file, the class
// of a picture or label file by its first bytes, the write-speed lists, the
// merge-field line given to the label renderer, the removal of a job's audio
// temporaries and the number at the start of a text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace frame {

// Converts between the suite's 8-bit text (UTF-8) and UTF-16 without loss.
// toWide: the whole of `ansi` goes into `wide`; otherwise the whole of `wide`
// goes into `ansi`. The target is replaced. Returns the converted length (in
// UTF-16 units or bytes).
std::size_t ConvertAnsiWide(std::string& ansi, std::u16string& wide, bool toWide);

// Free space of the file system that holds `path`, in whole MB, computed in 64
// bits (a large disk never wraps); 0 when the query fails.
std::uint64_t GetDriveFreeMB(const std::filesystem::path& path);

// Why a copy did not happen, for the caller's log.
enum class CopyResult { Copied, SourceUnreadable, SameFile, TargetUnwritable, ShortCopy };

// Copies `source` over `target` in 65536-byte blocks. The target is only
// touched once the source is open; the copy is written to a temporary name
// beside the target and renamed over it when every byte arrived, so a failed
// copy leaves the old target as it was. A file is never copied onto itself.
CopyResult copyFile(const std::filesystem::path& source, const std::filesystem::path& target);
// True only when the whole source arrived in the target.
bool CopyFileContents(const std::filesystem::path& source, const std::filesystem::path& target);

// Class of a picture or label file by its first 54 bytes.
enum ProbeClass : int {
  ProbeOther = 0,
  ProbeBmp = 1,
  ProbeJpeg = 2,
  ProbeLabelJvd = 3,
  ProbeTemplateJve = 4,
  ProbeLabelJv3 = 5,
  ProbeLabelJvf = 6,
};
int ProbeLabelFile(const std::filesystem::path& path);
// The same test on bytes already read (at most the first 54 count).
int probeLabelBytes(std::string_view head, std::string_view path);

// The write-speed texts of a speed combo box: "MAX" and the entries of the
// media class (-1 all, 0 CD, 1 and 2 DVD, 3 and 4 BD; any other: "MAX" only).
std::vector<std::string> FillSpeedList(int mediaClass);

// The one line of the merge-field file of disc `discNumber` (without its line
// end): every "|p" of a field replaced by the disc's number, then the fields
// quoted and joined by ", " with the suite's one merge-field quoting rule
// (suite/merge_line.h), which the label renderer reads back: a double quote
// inside a field is doubled.
std::string BuildMergeFieldLine(const std::vector<std::u16string>& fields, int discNumber);

// Deletes the files named by the AUDIOPATH lines of an audio list or job file
// (UTF-16LE with FF FE, else 8-bit). Only files inside `allowedFolder` (the
// suite's temporary folder) are deleted: the list never makes the program
// remove a file of its own choosing elsewhere. Returns the files deleted.
std::vector<std::filesystem::path> DeleteJobAudioFiles(const std::filesystem::path& listFile,
                                                       const std::filesystem::path& allowedFolder);

// The value of the decimal digits at the start of `text`; 0 when it does not
// start with a digit. Saturates at INT_MAX instead of wrapping.
int LeadingNumber(std::u16string_view text);
int LeadingNumber(std::string_view text);

}  // namespace frame
