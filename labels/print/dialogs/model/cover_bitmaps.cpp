// A cover's label bitmaps (see cover_bitmaps.h).
#include "labels/print/dialogs/model/cover_bitmaps.h"

#include <QImage>
#include <algorithm>
#include <fstream>
#include <system_error>

#include "frame/file_helpers.h"
#include "labels/print/dialogs/model/merge_fields.h"
#include "labels/render/client/render_outputs.h"
#include "labels/render/client/render_run.h"
#include "labels/render/design/design_reader.h"
#include "platform/core/files.h"
#include "platform/core/process.h"
#include "platform/core/text.h"

namespace fs = std::filesystem;

namespace labeldialogs {
namespace {

// A design whose record numbers run past this is not a label design we print.
constexpr long long kMaxMergeRecords = 100000;

// The result is false in every case, so a failing step can store its reason and return in one
// statement. A null `problem` is allowed and drops the text.
bool setProblem(std::string* problem, std::string text) {
  if (problem) *problem = std::move(text);
  return false;
}

// Moves `from` over `to` (a rename replaces the target at once).
bool moveOver(const fs::path& from, const fs::path& to) {
  // The error_code overload reports a failure instead of throwing. A POSIX rename does not cross
  // file systems, so `from` and `to` have to lie on the same one.
  std::error_code ec;
  fs::rename(from, to, ec);
  return !ec;
}

}  // namespace

CoverBitmaps::CoverBitmaps(fs::path renderer, fs::path tempFolder, std::string jobName, Log log)
    : renderer_(std::move(renderer)),
      tempFolder_(std::move(tempFolder)),
      jobName_(std::move(jobName)),
      log_(std::move(log)) {}

CoverBitmaps::~CoverBitmaps() = default;

// Calling an empty std::function throws, so this test is what makes the log optional.
void CoverBitmaps::log(const std::string& line) const {
  if (log_) log_(line);
}

// The name holds the job name but not the cover's index: the covers of a job share one working
// copy, which is why prepare() clears the old files first. A template's copy ends in ".jvd" too.
fs::path CoverBitmaps::designCopy() const { return tempFolder_ / (jobName_ + ".jvd"); }

// With job name "job" and cover 2 this is "job_2.bmp"; slot 1 of the same cover gets
// "job_2_1.bmp".
fs::path CoverBitmaps::coverBitmap() const {
  return tempFolder_ / plat::format("%s_%d.bmp", jobName_.c_str(), coverIndex_);
}

fs::path CoverBitmaps::slotBitmap(int slot) const {
  return tempFolder_ / plat::format("%s_%d_%d.bmp", jobName_.c_str(), coverIndex_, slot);
}

// The renderer's files are found by deriving their names from the working copy, the bitmaps from
// made_, which holds full paths and so still finds them after coverIndex_ has changed. Files that
// were never made are no error. With made_ cleared, a picture cover has no bitmap to give until
// the next prepare().
void CoverBitmaps::deleteTemporaries() {
  const fs::path copy = designCopy();
  fs::path mergeFile = copy;
  mergeFile.replace_extension(".txt");
  std::error_code ignored;
  for (const fs::path& file :
       {copy, labels::advancedCopyPath(copy), labels::renderedBitmapPath(copy), mergeFile})
    fs::remove(file, ignored);
  for (const fs::path& file : made_) fs::remove(file, ignored);
  made_.clear();
}

bool CoverBitmaps::prepare(const CoverSource& cover, int coverIndex, std::string* problem) {
  deleteTemporaries();
  cover_ = cover;
  coverIndex_ = coverIndex;
  // Both flags are reset before any step that can fail. After a failed prepare() renderPerDisc_ is
  // false and made_ is empty, so bitmapForDisc() reports a missing bitmap instead of rendering.
  renderPerDisc_ = isTemplate_ = false;
  const int kind = frame::ProbeLabelFile(cover.file);
  // Every other probe result goes to the picture path, which decides by decoding whether the file
  // is usable.
  if (kind != frame::ProbeLabelJvd && kind != frame::ProbeTemplateJve)
    return preparePicture(cover.file, problem);
  if (renderer_.empty()) return setProblem(problem, "the label renderer is not installed");
  isTemplate_ = kind == frame::ProbeTemplateJve;
  const fs::path copy = designCopy();
  log(plat::format("Writing copy of [%s] to [%s]", cover.file.c_str(), copy.c_str()));
  if (!frame::CopyFileContents(cover.file, copy))
    return setProblem(problem, "the design could not be copied to " + copy.string());
  log(plat::format("Writing [%s] completed", copy.c_str()));
  // Set only once the working copy is in place, because bitmapForDisc() renders from that copy and
  // not from the cover file.
  renderPerDisc_ = true;
  return true;
}

bool CoverBitmaps::preparePicture(const fs::path& file, std::string* problem) {
  std::ifstream in(file, std::ios::binary);
  char head[16] = {};
  in.read(head, sizeof head);
  // A file shorter than 16 bytes also sets the stream's fail state, so the count decides: 5 bytes
  // read go on, 0 bytes mean an empty or unreadable file.
  if (!in && in.gcount() == 0)
    return setProblem(problem, "the cover file " + file.string() + " cannot be read");
  const std::string_view bytes(head, static_cast<std::size_t>(in.gcount()));
  const fs::path target = coverBitmap();
  // The first two bytes decide, not the file's extension. A BMP is copied as it is, without being
  // decoded.
  if (bytes.substr(0, 2) == "BM") {
    if (!frame::CopyFileContents(file, target))
      return setProblem(problem, "the cover bitmap could not be written to " + target.string());
    log(plat::format("Target labeling [%s]", target.c_str()));
  } else {
    // A JPEG, or any other picture the image kit reads, becomes a bitmap.
    log(plat::format("Loading labeling file [%s]", file.c_str()));
    const QImage picture(QString::fromStdString(file.string()));
    if (picture.isNull())
      return setProblem(
          problem, "the cover file " + file.string() + " is neither a picture nor a label design");
    // The picture is written beside the target and then renamed, so the target name never stands
    // for a half-written bitmap. The format is named in save() because the ".part" suffix would
    // not tell it.
    const fs::path part = target.string() + ".part";
    if (!picture.save(QString::fromStdString(part.string()), "BMP") || !moveOver(part, target))
      return setProblem(problem, "the picture " + file.string() + " could not be converted");
    log(plat::format("Saving labeling file [%s]", target.c_str()));
  }
  made_.push_back(target);
  return true;
}

// Worked out anew for each disc of a template, since the working copy's record number moves on
// after a rendering. A copy that cannot be read, or one without basic data, needs one record.
int CoverBitmaps::recordsNeeded() const {
  const auto bytes = plat::readFile(designCopy());
  if (!bytes) return 1;
  const design::DesignRead read = design::readDesign(*bytes);
  if (!read.basicData) return 1;
  const design::BasicDataBody& data = *read.basicData;
  // The record the renderer reads: the stored number, one further unless fixed.
  const long long number = data.recordNumber + (data.fixedRecord ? 0 : 1);
  // The stored number 4, not fixed, gives `number` 5; with an offset of 3 the last record is 3 + 5
  // - 1 = 7, so 7 are needed. With an offset of 0 the sum is 4 and the maximum keeps 5.
  const long long needed = std::max(number, data.recordOffset + number - 1);
  // The lower bound leaves at least one record, and the upper one limits the merge file's size
  // when a design stores a huge number.
  return static_cast<int>(std::clamp<long long>(needed, 1, kMaxMergeRecords));
}

// For a design each successful call uses up counter values and a record, so call it once per label
// and in printing order. Asking again for the same disc renders the following values, not the same
// label.
std::optional<fs::path> CoverBitmaps::bitmapForDisc(int slot, int discNumber,
                                                    std::string* problem) {
  if (!renderPerDisc_) {
    if (made_.empty()) {
      setProblem(problem, "the cover has no label bitmap");
      return std::nullopt;
    }
    // A picture cover prints the same file in every slot, so `slot` and `discNumber` play no part
    // here.
    return coverBitmap();
  }
  const fs::path copy = designCopy();
  fs::path mergeFile;
  if (isTemplate_) {
    mergeFile = copy;
    mergeFile.replace_extension(".txt");
    const std::string record = mergeFieldRecord(cover_.fields, discNumber, ",");
    if (!writeMergeFieldFile(mergeFile, record, recordsNeeded())) {
      setProblem(problem, "the field texts could not be written to " + mergeFile.string());
      return std::nullopt;
    }
  }
  std::error_code ignored;
  // A bitmap left from an earlier rendering must not be taken for this disc's label.
  fs::remove(labels::renderedBitmapPath(copy), ignored);
  const auto args = labels::renderArguments(copy, mergeFile);
  log(plat::format("Calling [%s] %s", renderer_.c_str(), plat::joinCommandLine(args).c_str()));
  const labels::RenderRun run = labels::runLabelRenderer(
      renderer_, copy, mergeFile, labels::kRenderTimeout, cover_.file.parent_path());
  if (run.status != labels::RenderRun::Status::Rendered) {
    setProblem(problem, "the label of disc " + std::to_string(discNumber) +
                            " was not rendered: " + run.message);
    return std::nullopt;
  }
  const fs::path target = slotBitmap(slot);
  // The label leaves the renderer's output name, which the next call clears, and replaces the
  // slot's previous bitmap.
  if (!moveOver(run.bitmap, target)) {
    setProblem(problem, "the rendered label could not be moved to " + target.string());
    return std::nullopt;
  }
  // A slot comes back for many discs under the same path, so it is listed once for the later
  // removal.
  if (std::find(made_.begin(), made_.end(), target) == made_.end()) made_.push_back(target);
  // The next rendering starts from the advanced design: next counters, next record.
  if (!moveOver(labels::advancedCopyPath(copy), copy))
    log(plat::format("The advanced copy of [%s] is missing; the next label repeats this one",
                     copy.c_str()));
  return target;
}

}  // namespace labeldialogs
