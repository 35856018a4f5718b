// Key sets and order of every job type, and the payload line grammar.
#include "suite/job.h"

#include <string_view>

#include "platform/core/text.h"

namespace jobfile {
namespace {

// Collects the lines of one job and remembers whether any of them was impossible to write. A
// failure does not stop the collecting, so the functions below need no checks of their own;
// jobLines asks ok() once at the end.
class Emitter {
 public:
  explicit Emitter(std::string* error) : error_(error) {}

  // A value with a line break would split into two lines of the job file, and its second half
  // could be read as a key of its own. The line is still added, but the failure makes jobLines
  // discard the whole list.
  void text(const char* key, const std::string& value) {
    if (!lineCanCarry(value)) fail(std::string(key) + " holds a line break: " + value);
    lines_.push_back({key, value});
  }
  void number(const char* key, int value) { lines_.push_back({key, std::to_string(value)}); }
  void fail(const std::string& why) {
    // The first reason is kept and later ones are ignored. `error_` may be null; ok_ turns false
    // all the same.
    if (ok_ && error_) *error_ = why;
    ok_ = false;
  }
  bool ok() const { return ok_; }
  // Moves the lines out, so it is to be called once, after the last line was added.
  std::vector<Line> take() { return std::move(lines_); }

 private:
  std::string* error_;
  std::vector<Line> lines_;
  bool ok_ = true;
};

void common(Emitter& out, const Job& job, JobKind kind) {
  out.text("AUTOLOADER", job.autoloader);
  out.text("CLIENTID", job.clientId);
  out.text("JOBTYPE", jobTypeText(kind));
  out.text("JOBTITLE", job.jobTitle);
  out.number("PRIORITY", job.priority);
}

// Quality and field texts belong to a label to print: without printLabel they are left out, even
// when the job has them set.
void printing(Emitter& out, const Job& job) {
  if (!job.printLabel) return;
  out.text("PRINTLABEL", *job.printLabel);
  if (job.quality) out.number("QUALITY", *job.quality);
  for (const auto& field : job.fieldTexts) out.text("FIELDTEXT", field);
}

// Emulation is a single value, so a job gets at most one of the two EMULATE lines, and none for
// its other states.
void options(Emitter& out, const Job& job) {
  if (job.autoErase) out.text("OPTION", "AUTOERASE");
  if (job.emulation == Emulation::EmulateOnly) out.text("OPTION", "EMULATE");
  if (job.emulation == Emulation::EmulateBeforeBurning) out.text("OPTION", "EMULATEBURN");
  if (job.verify) out.text("OPTION", "VERIFY");
}

// What a disc-burning job writes after its copies: speed, label, the
// label to print and the burn options.
void burnLines(Emitter& out, const Job& job) {
  out.text("SPEED", job.speed);
  out.text("LABEL", job.label);
  printing(out, job);
  options(out, job);
}

// The head of an audio CD job: the common lines, copies, speed, the label
// to print and the erasing of a recorded disc.
void audioHead(Emitter& out, const Job& job, JobKind kind) {
  common(out, job, kind);
  out.number("COPIES", job.copies);
  out.text("SPEED", job.speed);
  printing(out, job);
  if (job.autoErase) out.text("OPTION", "AUTOERASE");
}

void dataLines(Emitter& out, const Job& job) {
  for (const auto& entry : job.data) {
    // '<' separates the disc path from the source path, and dataEntryOf cuts at the first one, so
    // a '<' inside either path is refused instead of risking a wrong split.
    if (entry.discPath.find('<') != std::string::npos ||
        entry.sourcePath.find('<') != std::string::npos) {
      out.fail("a DATA path cannot hold '<': " + entry.discPath + " " + entry.sourcePath);
    }
    // An entry without a source is written as its disc path alone, and dataEntryOf turns that back
    // into an empty sourcePath. With both, the line reads "docs\a.txt</src/a.txt".
    out.text("DATA",
             entry.sourcePath.empty() ? entry.discPath : entry.discPath + "<" + entry.sourcePath);
  }
}

// With tags, a line carries path, artist and title joined by '|', so none of the three may contain
// one. Empty tags keep their bars: "a.wav||" still has the two that trackOf looks for.
void audioLines(Emitter& out, const Job& job, bool withTags) {
  for (const auto& track : job.audioTracks) {
    if (!withTags) {
      out.text("AUDIOPATH", track.path);
      continue;
    }
    for (std::string_view part : {track.path, track.artist, track.title}) {
      if (part.find('|') != std::string_view::npos) {
        out.fail("an audio track field cannot hold '|': " + std::string(part));
      }
    }
    out.text("AUDIOPATH", track.path + "|" + track.artist + "|" + track.title);
  }
}

}  // namespace

// Two kinds share "Burn Data", so the text does not lead back to DataToImage; kindOf answers
// BurnData for it.
const char* jobTypeText(JobKind kind) {
  switch (kind) {
    case JobKind::BurnData:
    case JobKind::DataToImage:
      return "Burn Data";
    case JobKind::BurnImage:
      return "Burn Image";
    case JobKind::CopyDisc:
      return "Copy Disc";
    case JobKind::CopyAudioCD:
      return "Copy Audio CD";
    case JobKind::BurnAudio:
      return "Burn Audio";
  }
  return "";
}

// Writes each kind's keys in a fixed order, with the data, track or image lines last. That lets
// loadSettings stop at the first DATA line with the settings above it already read. A single bad
// value makes the result empty, with the first reason in `error`.
std::optional<std::vector<Line>> jobLines(const Job& job, JobKind kind, std::string* error) {
  Emitter out(error);
  switch (kind) {
    case JobKind::BurnData:
      common(out, job, kind);
      out.text("DISC", job.disc);
      out.text("FILESYSTEM", job.fileSystem);
      out.number("COPIES", job.copies);
      out.number("TIMEOUT", job.timeout);
      burnLines(out, job);
      dataLines(out, job);
      break;
    case JobKind::DataToImage:
      // This kind has no common head: it writes no autoloader, client, title, priority or copies,
      // only what describes the image and its content.
      out.text("JOBTYPE", jobTypeText(kind));
      out.text("FILESYSTEM", job.fileSystem);
      out.text("LABEL", job.label);
      dataLines(out, job);
      break;
    case JobKind::BurnImage:
    case JobKind::CopyDisc:
      common(out, job, kind);
      // An image names its file system, a copied disc its disc type.
      if (kind == JobKind::BurnImage)
        out.text("FILESYSTEM", job.fileSystem);
      else
        out.text("DISC", job.disc);
      out.number("COPIES", job.copies);
      burnLines(out, job);
      out.text("IMAGEFILE", job.imageFile);
      break;
    case JobKind::CopyAudioCD:
      audioHead(out, job, kind);
      audioLines(out, job, false);
      break;
    case JobKind::BurnAudio:
      audioHead(out, job, kind);
      if (job.cdGapless) out.text("OPTION", "CDGAPLESS");
      if (job.cdText) out.text("OPTION", "CDTEXT");
      out.text("AUDIOARTIST", job.audioArtist);
      out.text("AUDIOTITLE", job.audioTitle);
      audioLines(out, job, true);
      break;
  }
  if (!out.ok()) return std::nullopt;
  return out.take();
}

// Nothing is saved when jobLines refuses the job, so a file already at `path` is not touched in
// that case.
bool writeJob(const std::filesystem::path& path, const Job& job, JobKind kind, std::string* error) {
  auto lines = jobLines(job, kind, error);
  return lines && save(path, *lines, error);
}

// ---------------------------------------------------------------- reading

namespace {

// The text must match exactly, including case. DataToImage is left out because its text is the
// same as BurnData's.
std::optional<JobKind> kindOf(std::string_view jobType) {
  for (JobKind kind : {JobKind::BurnData, JobKind::BurnImage, JobKind::CopyDisc,
                       JobKind::CopyAudioCD, JobKind::BurnAudio})
    if (jobType == jobTypeText(kind)) return kind;
  return std::nullopt;
}

// Folds only ASCII letters, which suffices because option() compares with plain ASCII words.
bool sameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (plat::upperAscii(a[i]) != plat::upperAscii(b[i])) return false;
  return true;
}

// Splits only when there are exactly two bars: "a.wav|X|Y" gives path, artist and title, while
// "a.wav", "a.wav|X" and a value with three bars stay whole as the path.
AudioTrack trackOf(std::string_view value) {
  const std::size_t first = value.find('|');
  const std::size_t second = first == std::string_view::npos ? first : value.find('|', first + 1);
  if (second == std::string_view::npos || value.find('|', second + 1) != std::string_view::npos)
    return {std::string(value), {}, {}};
  return {std::string(value.substr(0, first)),
          std::string(value.substr(first + 1, second - first - 1)),
          std::string(value.substr(second + 1))};
}

}  // namespace

// Finds the key of a line whose key came out empty because it starts with '='. The value
// "=DATA=x=y" has its first other character at 1 and the next '=' at 5, which gives key "DATA" and
// value "x=y". A line of nothing but '=', or without a later one, is returned unchanged.
Line keyedLine(const Line& line) {
  if (!line.key.empty()) return line;
  const std::size_t start = line.value.find_first_not_of('=');
  const std::size_t eq =
      start == std::string::npos ? std::string::npos : line.value.find('=', start);
  if (eq == std::string::npos) return line;
  return {line.value.substr(start, eq - start), line.value.substr(eq + 1)};
}

namespace {

// Fills a ReadJob line by line. It holds references to the ReadJob and to the Job inside it, so
// that object must outlive the reader and stay in place.
class Reader {
 public:
  Reader(ReadJob& read, Payload payload) : read_(read), job_(read.job), payload_(payload) {}

  // For a key given twice the later text wins, while FIELDTEXT, DATA, FILE and AUDIOPATH add up.
  // An unknown key is recorded and otherwise ignored. The Skip test stands before the payload
  // keys, so a new setting must be placed above it to be read in both modes.
  void take(const Line& raw) {
    const Line line = keyedLine(raw);
    const std::string& key = line.key;
    const std::string& value = line.value;
    // Recorded before anything is decided, so `keys` also names unknown keys and payload lines
    // that Skip passes over.
    read_.keys.insert(key);
    if (key == "AUTOLOADER") job_.autoloader = value;
    else if (key == "CLIENTID") job_.clientId = value;
    else if (key == "JOBTYPE") {
      // The text is kept beside the kind, so an unknown job type, which leaves `kind` empty, can
      // still be named.
      read_.jobType = value;
      read_.kind = kindOf(value);
    } else if (key == "JOBTITLE") job_.jobTitle = value;
    else if (key == "PRIORITY") number(line, job_.priority);
    else if (key == "DISC") job_.disc = value;
    else if (key == "FILESYSTEM") job_.fileSystem = value;
    else if (key == "COPIES") number(line, job_.copies);
    else if (key == "TIMEOUT") number(line, job_.timeout);
    else if (key == "SPEED") job_.speed = value;
    else if (key == "LABEL") job_.label = value;
    else if (key == "PRINTLABEL") job_.printLabel = value;
    else if (key == "QUALITY") {
      int quality = 0;
      // Goes through a local number so that an unreadable QUALITY does not set the optional field
      // to 0.
      if (number(line, quality)) job_.quality = quality;
    } else if (key == "FIELDTEXT") job_.fieldTexts.push_back(value);
    else if (key == "OPTION") option(value);
    else if (key == "AUDIOARTIST") job_.audioArtist = value;
    else if (key == "AUDIOTITLE") job_.audioTitle = value;
    else if (key == "IMAGEFILE") job_.imageFile = value;
    else if (key == "VIDEO SOURCE PATH") read_.videoSource = value;
    else if (payload_ == Payload::Skip) return;
    else if (key == "AUDIOPATH") job_.audioTracks.push_back(trackOf(value));
    else if (key == "DATA" || key == "FILE") job_.data.push_back(dataEntryOf(value));
  }

 private:
  // A key given again replaces what its earlier value said, a bad number too.
  bool number(const Line& line, int& field) {
    // "COPIES=x" followed by "COPIES=3" leaves 3 and no bad number. In the reverse order the field
    // keeps 3, but the key is listed as bad, so a caller must look at badNumbers and not at the
    // field alone.
    std::erase_if(read_.badNumbers, [&](const Line& bad) { return bad.key == line.key; });
    if (const auto n = plat::parseNumber<int>(line.value)) {
      field = *n;
      return true;
    }
    read_.badNumbers.push_back(line);
    return false;
  }
  // Options only switch things on, and an unknown word is ignored. EMULATE and EMULATEBURN set the
  // same field, so the later of the two counts.
  void option(const std::string& word) {
    if (sameWord(word, "AUTOERASE")) job_.autoErase = true;
    else if (sameWord(word, "EMULATE")) job_.emulation = Emulation::EmulateOnly;
    else if (sameWord(word, "EMULATEBURN")) job_.emulation = Emulation::EmulateBeforeBurning;
    else if (sameWord(word, "VERIFY")) job_.verify = true;
    else if (sameWord(word, "CDGAPLESS")) job_.cdGapless = true;
    else if (sameWord(word, "CDTEXT")) job_.cdText = true;
    else if (sameWord(word, "IGNORE MISSING FILE")) read_.ignoreMissingFiles = true;
  }

  ReadJob& read_;
  Job& job_;
  Payload payload_;
};

}  // namespace

// Must name the same keys that Reader::take handles after its Skip test; loadSettings uses it to
// leave those lines out.
bool isPayloadKey(std::string_view key) {
  return key == "DATA" || key == "FILE" || key == "AUDIOPATH";
}

// Cuts at the first '<', so "a<b<c" gives the disc path "a" and the source "b<c". Without one, the
// whole value is the disc path.
DataEntry dataEntryOf(std::string_view value) {
  const std::size_t lt = value.find('<');
  if (lt == std::string_view::npos) return {std::string(value), {}};
  return {std::string(value.substr(0, lt)), std::string(value.substr(lt + 1))};
}

// The lines must come in file order, since a later value replaces an earlier one.
ReadJob readJob(const std::vector<Line>& lines, Payload payload) {
  ReadJob read;
  Reader reader(read, payload);
  for (const Line& line : lines) reader.take(line);
  return read;
}

// Keeps the settings and drops payload lines as they are read, so a job with a long list of files
// does not have to be held in memory.
std::optional<std::vector<Line>> loadSettings(const std::filesystem::path& path, std::string* error,
                                              Until until, std::uintmax_t maxLineBytes,
                                              ReadFailure* failure) {
  std::vector<Line> settings;
  const bool read = forEachLine(
      path,
      [&settings, until](Line&& line) {
        if (until == Until::FirstData && line.key == "DATA") return false;
        // The key is looked up through keyedLine so that a payload line starting with '=' is
        // dropped too. The line is stored as it was read; Reader::take applies keyedLine again.
        if (!isPayloadKey(keyedLine(line).key)) settings.push_back(std::move(line));
        return true;
      },
      error, maxLineBytes, failure);
  if (!read) return std::nullopt;
  return settings;
}

// The payload lines are already gone here, so the result's data and audioTracks stay empty, which
// does not mean that the job has none.
std::optional<ReadJob> readJobSettings(const std::filesystem::path& path, std::string* error) {
  const auto settings = loadSettings(path, error);
  if (!settings) return std::nullopt;
  return readJob(*settings, Payload::Skip);
}

}  // namespace jobfile
