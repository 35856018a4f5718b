// The job types and their key sets: one `Job` holds everything any job type
// writes, and jobLines() emits the lines of one job type in the order and with
// the conditions that the readers (queue manager, data burner, front ends)
// expect. Payload lines (DATA, AUDIOPATH, IMAGEFILE) come last.
#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "suite/jobfile.h"

namespace jobfile {

enum class JobKind {
  BurnData,     // data disc, queued ("Burn Data")
  DataToImage,  // data to image, a tool job for the data burner ("Burn Data")
  BurnImage,    // image to disc ("Burn Image")
  CopyDisc,     // disc copy ("Copy Disc")
  CopyAudioCD,  // audio disc copy ("Copy Audio CD")
  BurnAudio,    // audio CD ("Burn Audio")
};

// The JOBTYPE text of a kind.
const char* jobTypeText(JobKind kind);

enum class Emulation { Off, EmulateOnly, EmulateBeforeBurning };

// One DATA line: a file (source path set) or an empty folder (source empty).
// The disc path joins the folder names and the entry's own name with '/'.
struct DataEntry {
  std::string discPath;
  std::string sourcePath;
};

// One AUDIOPATH line: the file path, and for an audio CD the track's artist
// and title (written "path|artist|title"); a disc copy writes the path alone.
struct AudioTrack {
  std::string path;
  std::string artist;
  std::string title;
};

struct Job {
  std::string autoloader;
  std::string clientId;
  std::string jobTitle;
  int priority = 5;
  std::string disc;        // "CD", "DVD", "DVD DL", "BD", "BD DL", "BD XL"
  std::string fileSystem;  // "ISO9660", "ISO9660 JOLIET", "UDF"
  int copies = 1;
  int timeout = 45;
  std::string speed;
  std::string label;
  std::optional<std::string> printLabel;  // present exactly when printing
  std::optional<int> quality;             // written only with printLabel
  std::vector<std::string> fieldTexts;    // written only with printLabel
  bool autoErase = false;
  Emulation emulation = Emulation::Off;
  bool verify = false;
  bool cdGapless = false;
  bool cdText = false;
  std::string audioArtist;
  std::string audioTitle;
  std::vector<AudioTrack> audioTracks;
  std::string imageFile;
  std::vector<DataEntry> data;
};

// The lines of `job` for `kind`; nothing when a value cannot travel in a job
// file line (CR or LF anywhere, '<' in a DATA path, '|' in an audio CD's track
// fields): such an entry is refused with `error` naming it, never cut.
std::optional<std::vector<Line>> jobLines(const Job& job, JobKind kind,
                                          std::string* error = nullptr);

// jobLines() then save(): false (and no file) when either refuses.
bool writeJob(const std::filesystem::path& path, const Job& job, JobKind kind,
              std::string* error = nullptr);

// A job file read back: the job its lines say, as jobLines() wrote it, and
// what readers take besides.
struct ReadJob {
  Job job;
  std::string jobType;          // JOBTYPE as written ("Burn Video" too)
  std::optional<JobKind> kind;  // the kind of jobType (BurnData for "Burn Data")
  bool ignoreMissingFiles = false;  // OPTION=IGNORE MISSING FILE (the data burner)
  std::string videoSource;          // VIDEO SOURCE PATH (a DVD-Video job)
  // The numeric keys whose last value is no number ("COPIES=ten"), as read;
  // their fields keep what an earlier line or the default gave them.
  std::vector<Line> badNumbers;
  // The keys the lines held (a field of a key not given keeps its default).
  std::set<std::string> keys;
  bool has(const std::string& key) const { return keys.count(key) > 0; }
};

// Whether readJob() keeps the payload lines (DATA, FILE, AUDIOPATH) in the
// job or leaves them to a reader that walks them itself (a job may name a
// million files).
enum class Payload { Keep, Skip };

// The writer's inverse: readJob(jobLines(job, kind)).job holds every field
// jobLines() wrote for the kind. Keys are compared exactly; a value is taken
// as it stands; options are compared without regard to case; a scalar key
// given twice takes its last value; FILE lines count as DATA lines; a line
// that begins with '=' is read as the key that follows the '=' signs. A DATA
// value is split at its first '<'; an AUDIOPATH value with two '|' is path,
// artist and title, any other value is a path alone.
ReadJob readJob(const std::vector<Line>& lines, Payload payload = Payload::Keep);

// Whether a line (as keyedLine() takes it) is a payload line: DATA, FILE or
// AUDIOPATH. A streaming reader reads the other lines first (readJob() of
// them), then walks the payload lines one by one.
bool isPayloadKey(std::string_view key);

// Where loadSettings() stops reading.
enum class Until {
  End,        // the whole file
  FirstData,  // the first line whose key is DATA: for a reader of the keys before it
};

// The lines of a job file that are no payload lines (isPayloadKey() of
// keyedLine()), in order, read a line at a time (forEachLine()): a job that
// names a million files is never held whole, and its size is not capped, only
// a line's. Nothing (with `error`) when the file cannot be read or a line read
// is longer than `maxLineBytes`.
std::optional<std::vector<Line>> loadSettings(const std::filesystem::path& path,
                                              std::string* error = nullptr,
                                              Until until = Until::End,
                                              std::uintmax_t maxLineBytes = kMaxJobFileBytes,
                                              ReadFailure* failure = nullptr);

// readJob() of loadSettings(path) with Payload::Skip: the settings of a job
// file of any size, read a line at a time (its keys name no payload key).
std::optional<ReadJob> readJobSettings(const std::filesystem::path& path,
                                       std::string* error = nullptr);

// One DATA (or FILE) value: the disc path and, after the first '<', the
// source (empty for an empty folder).
DataEntry dataEntryOf(std::string_view value);
// A line as readJob() takes it: one that begins with '=' gets the key that
// follows the '=' signs.
Line keyedLine(const Line& line);

}  // namespace jobfile
