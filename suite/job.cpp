// Key sets and order of every job type, and the payload line grammar.
#include "suite/job.h"

#include <string_view>

namespace jobfile {
namespace {

class Emitter {
 public:
  explicit Emitter(std::string* error) : error_(error) {}

  void text(const char* key, const std::string& value) {
    if (!lineCanCarry(value)) fail(std::string(key) + " holds a line break: " + value);
    lines_.push_back({key, value});
  }
  void number(const char* key, int value) { lines_.push_back({key, std::to_string(value)}); }
  void fail(const std::string& why) {
    if (ok_ && error_) *error_ = why;
    ok_ = false;
  }
  bool ok() const { return ok_; }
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

void printing(Emitter& out, const Job& job) {
  if (!job.printLabel) return;
  out.text("PRINTLABEL", *job.printLabel);
  if (job.quality) out.number("QUALITY", *job.quality);
  for (const auto& field : job.fieldTexts) out.text("FIELDTEXT", field);
}

void options(Emitter& out, const Job& job) {
  if (job.autoErase) out.text("OPTION", "AUTOERASE");
  if (job.emulation == Emulation::EmulateOnly) out.text("OPTION", "EMULATE");
  if (job.emulation == Emulation::EmulateBeforeBurning) out.text("OPTION", "EMULATEBURN");
  if (job.verify) out.text("OPTION", "VERIFY");
}

void dataLines(Emitter& out, const Job& job) {
  for (const auto& entry : job.data) {
    if (entry.discPath.find('<') != std::string::npos ||
        entry.sourcePath.find('<') != std::string::npos) {
      out.fail("a DATA path cannot hold '<': " + entry.discPath + " " + entry.sourcePath);
    }
    out.text("DATA",
             entry.sourcePath.empty() ? entry.discPath : entry.discPath + "<" + entry.sourcePath);
  }
}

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

std::optional<std::vector<Line>> jobLines(const Job& job, JobKind kind, std::string* error) {
  Emitter out(error);
  switch (kind) {
    case JobKind::BurnData:
      common(out, job, kind);
      out.text("DISC", job.disc);
      out.text("FILESYSTEM", job.fileSystem);
      out.number("COPIES", job.copies);
      out.number("TIMEOUT", job.timeout);
      out.text("SPEED", job.speed);
      out.text("LABEL", job.label);
      printing(out, job);
      options(out, job);
      dataLines(out, job);
      break;
    case JobKind::DataToImage:
      out.text("JOBTYPE", jobTypeText(kind));
      out.text("FILESYSTEM", job.fileSystem);
      out.text("LABEL", job.label);
      dataLines(out, job);
      break;
    case JobKind::BurnImage:
      common(out, job, kind);
      out.text("FILESYSTEM", job.fileSystem);
      out.number("COPIES", job.copies);
      out.text("SPEED", job.speed);
      out.text("LABEL", job.label);
      printing(out, job);
      options(out, job);
      out.text("IMAGEFILE", job.imageFile);
      break;
    case JobKind::CopyDisc:
      common(out, job, kind);
      out.text("DISC", job.disc);
      out.number("COPIES", job.copies);
      out.text("SPEED", job.speed);
      out.text("LABEL", job.label);
      printing(out, job);
      options(out, job);
      out.text("IMAGEFILE", job.imageFile);
      break;
    case JobKind::CopyAudioCD:
      common(out, job, kind);
      out.number("COPIES", job.copies);
      out.text("SPEED", job.speed);
      printing(out, job);
      if (job.autoErase) out.text("OPTION", "AUTOERASE");
      audioLines(out, job, false);
      break;
    case JobKind::BurnAudio:
      common(out, job, kind);
      out.number("COPIES", job.copies);
      out.text("SPEED", job.speed);
      printing(out, job);
      if (job.autoErase) out.text("OPTION", "AUTOERASE");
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

bool writeJob(const std::filesystem::path& path, const Job& job, JobKind kind, std::string* error) {
  auto lines = jobLines(job, kind, error);
  return lines && save(path, *lines, error);
}

}  // namespace jobfile
