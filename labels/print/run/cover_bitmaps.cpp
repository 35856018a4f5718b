// The label bitmaps of a cover (see cover_bitmaps.h).
#include "labels/print/run/cover_bitmaps.h"

#include <QImage>
#include <algorithm>
#include <fstream>
#include <system_error>

#include "frame/file_helpers.h"
#include "labels/render/client/render_outputs.h"
#include "labels/render/design/design_reader.h"
#include "labels/render/engine/bmp_file.h"
#include "platform/core/files.h"
#include "platform/core/regular_file.h"
#include "platform/core/text.h"
#include "platform/pictures/picture_file.h"

namespace fs = std::filesystem;

namespace fennic {
namespace {

// A template whose record numbers run past this is not one we print.
constexpr long long kMaxMergeRecords = 100000;

// The field texts with every "|p" as the disc's number.
std::string withDiscNumber(std::string text, int discNumber) {
  const std::string number = std::to_string(discNumber);
  // The search goes on behind the inserted number, so replaced text is not looked at again. For
  // disc 12, "|p of |p" becomes "12 of |p", and the next search starts at position 2 and gives "12
  // of 12".
  for (std::size_t at = text.find("|p"); at != std::string::npos;
       at = text.find("|p", at + number.size()))
    text.replace(at, 2, number);
  return text;
}

// Best effort: a file that does not exist or cannot be removed is passed over in silence, so
// callers may name files that were never made.
void removeFile(const fs::path& path) {
  std::error_code ignored;
  if (!path.empty()) fs::remove(path, ignored);
}

// Puts `from` in the place of `to` in one rename.
bool renameOver(const fs::path& from, const fs::path& to, std::string* why) {
  // The error_code form reports a failure instead of throwing. `why` may be null and is written
  // only on failure.
  std::error_code ec;
  fs::rename(from, to, ec);
  if (ec && why)
    *why = "cannot rename " + from.string() + " to " + to.string() + ": " + ec.message();
  return !ec;
}

std::string firstBytes(const fs::path& path, std::size_t count) {
  if (!plat::isRegularFile(path)) return {};  // a FIFO or device is no label
  std::ifstream in(path, std::ios::binary);
  std::string bytes(count, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(count));
  // A file shorter than `count` makes the read fail, yet gcount() tells what arrived: a 5-byte
  // file gives 5 bytes. A file that cannot be opened gives an empty string, which preparePicture
  // reports as unreadable.
  bytes.resize(in ? count : static_cast<std::size_t>(in.gcount()));
  return bytes;
}

std::string renderFailure(const labels::RenderRun& run) {
  return run.message.empty() ? std::string("the label renderer made no label") : run.message;
}

}  // namespace

void CoverBitmaps::setFolder(fs::path tempFolder, std::string jobName) {
  tempFolder_ = std::move(tempFolder);
  jobName_ = std::move(jobName);
}

fs::path CoverBitmaps::coverBitmapPath(int cover) const {
  return tempFolder_ / plat::format("%s_%d.bmp", jobName_.c_str(), cover);
}

fs::path CoverBitmaps::slotBitmapPath(int cover, int slot) const {
  return tempFolder_ / plat::format("%s_%d_%d.bmp", jobName_.c_str(), cover, slot);
}

fs::path CoverBitmaps::mergeFieldFile() const {
  // Swaps the three letters of the extension: "Fennic1.jvd" gives "Fennic1.txt". The working
  // copy's path must be set; both callers make sure of that first.
  std::string path = szDesignCopy_.string();
  return path.substr(0, path.size() - 3) + "txt";
}

// All four names derive from szDesignCopy_, so this has to run before that path is cleared.
void CoverBitmaps::removeDesignFiles() {
  if (szDesignCopy_.empty()) return;
  removeFile(szDesignCopy_);
  removeFile(labels::advancedCopyPath(szDesignCopy_));
  removeFile(labels::renderedBitmapPath(szDesignCopy_));
  removeFile(mergeFieldFile());
}

void CoverBitmaps::startCover() {
  // Dropped requests never get their `done` call. rendering_ is left alone, because a renderer
  // that is still running ends in slotRendered, which clears it.
  waiting_.clear();
  removeDesignFiles();
  szDesignCopy_.clear();
  bRenderPerDisc_ = isTemplate_ = false;
  templateData_.clear();
}

bool CoverBitmaps::copyDesign(const fs::path& source) {
  // The path is set before the copy is tried, so what a failed copy leaves behind is still found
  // by removeDesignFiles.
  szDesignCopy_ = tempFolder_ / (jobName_ + ".jvd");
  ports_.diagLog(plat::format("Writing copy of [%s] to [%s]", source.string().c_str(),
                              szDesignCopy_.string().c_str()));
  if (!frame::CopyFileContents(source, szDesignCopy_)) return false;
  ports_.diagLog(plat::format("Writing [%s] completed", szDesignCopy_.string().c_str()));
  // slotRendered takes the presence of an advanced copy as the sign that the renderer moved the
  // design on, so one left from earlier must not survive.
  removeFile(labels::advancedCopyPath(szDesignCopy_));
  return true;
}

void CoverBitmaps::prepare(const Cover& cover, int coverIndex, Done done) {
  szDesignCopy_.clear();
  bRenderPerDisc_ = isTemplate_ = false;
  templateData_.clear();
  const fs::path source = cover.file;
  const fs::path target = coverBitmapPath(coverIndex);
  // The kind decides the whole path: a design is only copied here and rendered later by
  // renderNext, anything else becomes the finished cover bitmap at once.
  const int kind = frame::ProbeLabelFile(source);
  if (kind != frame::ProbeLabelJvd && kind != frame::ProbeTemplateJve)
    return preparePicture(cover, target, done);
  if (!copyDesign(source))
    return done(false, "the label design " + source.string() + " cannot be copied");
  // Both kinds are rendered for every disc: a template may hold counters,
  // and its texts may hold the disc number.
  designFolder_ = source.parent_path();
  isTemplate_ = kind == frame::ProbeTemplateJve;
  templateData_ = cover.templateData;
  bRenderPerDisc_ = true;
  done(true, {});
}

void CoverBitmaps::preparePicture(const Cover& cover, const fs::path& target, const Done& done) {
  const fs::path source = cover.file;
  // The content decides, not the file's extension; "BM" is the signature at the start of a bitmap
  // file.
  const std::string head = firstBytes(source, 16);
  if (head.size() >= 2 && head.compare(0, 2, "BM") == 0) {
    if (!frame::CopyFileContents(source, target))
      return done(false, "the bitmap " + source.string() + " cannot be copied");
    ports_.diagLog(plat::format("Target labeling [%s]", target.string().c_str()));
    return done(true, {});
  }
  if (head.empty()) return done(false, "the label file " + source.string() + " cannot be read");
  // A JPEG picture is converted; no other image plug-in is asked.
  if (plat::pictureFormatOf(head) != plat::PictureFormat::Jpeg)
    return done(false, "the label file " + source.string() +
                           " is neither a bitmap, a JPEG picture nor a label design");
  std::string why;
  const QImage picture = plat::readPictureFile(source, &why);
  if (picture.isNull())
    return done(false, "the picture " + source.string() + " cannot be read: " + why);
  ports_.diagLog(plat::format("Loading labeling file [%s]", target.string().c_str()));
  // The converted picture always ends up as a 24-bit bitmap under the cover's name, so printing
  // need not know what the source was.
  if (!plat::atomicReplace(target, ulvic::encodeBmp24(picture), &why))
    return done(false, "the bitmap " + target.string() + " cannot be written: " + why);
  ports_.diagLog(plat::format("Saving labeling file [%s]", target.string().c_str()));
  done(true, {});
}

int mergeRecordsNeeded(const fs::path& design) {
  const auto bytes = plat::readFile(design);
  if (!bytes) return 1;
  const design::DesignRead read = design::readDesign(*bytes);
  if (!read.basicData) return 1;
  const design::BasicDataBody& data = *read.basicData;
  // With stored record 5, not fixed, and offset 3, the number is 6 and the result is max(6, 3 + 6
  // - 1) = 8. If the record is fixed the number stays 5 and the result is 7. The clamp keeps at
  // least one record and bounds the size of the file. A design that cannot be read, or has no
  // basic data, needs one.
  const long long number = data.recordNumber + (data.fixedRecord ? 0 : 1);
  const long long needed = std::max(number, data.recordOffset + number - 1);
  return static_cast<int>(std::clamp<long long>(needed, 1, kMaxMergeRecords));
}

bool CoverBitmaps::writeFieldTexts(int discNumber, std::string* why) const {
  const std::string record = withDiscNumber(templateData_, discNumber) + "\n";
  std::string text;
  for (int i = mergeRecordsNeeded(szDesignCopy_); i > 0; --i) text += record;
  return plat::atomicReplace(mergeFieldFile(), text, why);
}

void CoverBitmaps::renderNext(const fs::path& bitmap, Done done, int discNumber) {
  // The request stays at the front of the queue while it is rendered; slotRendered takes it from
  // there when the renderer answers.
  waiting_.push_back(SlotRender{bitmap, std::move(done), discNumber});
  if (!rendering_) startNextRender();
}

void CoverBitmaps::startNextRender() {
  if (waiting_.empty() || szDesignCopy_.empty()) return;
  fs::path fields;
  if (isTemplate_) {
    std::string why;
    // The texts hold the disc's number, so they are written just before its rendering and not when
    // the request is queued. If that fails, only this request is answered with the failure and the
    // next one gets its turn.
    if (!writeFieldTexts(waiting_.front().discNumber, &why)) {
      SlotRender request = std::move(waiting_.front());
      waiting_.pop_front();
      request.done(false, "the field texts cannot be written: " + why);
      return startNextRender();
    }
    fields = mergeFieldFile();
  }
  // Set before the renderer is called, so that an answer given from inside the call can clear it
  // again.
  rendering_ = true;
  // The label of the previous disc must not be mistaken for the result of this rendering.
  removeFile(labels::renderedBitmapPath(szDesignCopy_));
  ports_.renderIn(designFolder_, szDesignCopy_, fields,
                  [this](const labels::RenderRun& run) { slotRendered(run); });
}

// The label is moved to its disc's bitmap, then the advanced copy takes the
// working copy's place: each in one rename.
void CoverBitmaps::slotRendered(const labels::RenderRun& run) {
  rendering_ = false;
  if (waiting_.empty()) return;  // the cover ended meanwhile
  SlotRender request = std::move(waiting_.front());
  waiting_.pop_front();
  std::string why;
  bool made = run.status == labels::RenderRun::Status::Rendered;
  if (!made) {
    why = renderFailure(run);
  } else if (!fs::exists(labels::advancedCopyPath(szDesignCopy_))) {
    // Without an advanced copy the next disc would repeat this one's counters, so the label counts
    // as not made and its bitmap is not moved.
    made = false;
    labels::takeAdvancedCopy(szDesignCopy_, &why);
  } else {
    // The order matters: the working copy advances only once the label is in place. If the first
    // rename fails, the design still stands at this disc.
    made = renameOver(run.bitmap, request.bitmap, &why) &&
           labels::takeAdvancedCopy(szDesignCopy_, &why);
  }
  request.done(made, why);
  startNextRender();
}

void CoverBitmaps::removeTemporaries(int coverCount) {
  waiting_.clear();
  removeDesignFiles();
  for (int cover = 0; cover < coverCount; ++cover) {
    removeFile(coverBitmapPath(cover));
    // 26 is also the number of slots BuildSlots allows at most, so every per-disc bitmap is
    // covered.
    for (int slot = 0; slot < 26; ++slot) removeFile(slotBitmapPath(cover, slot));
  }
}

}  // namespace fennic
