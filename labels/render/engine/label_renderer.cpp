// Rendering one label design.
#include "labels/render/engine/label_renderer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "labels/render/engine/bmp_file.h"
#include "labels/render/engine/circular_text.h"
#include "labels/render/engine/disc_mask.h"
#include "labels/render/engine/local_paths.h"
#include "labels/render/engine/pictures.h"
#include "labels/render/engine/rich_text.h"
#include "labels/render/engine/shapes.h"
#include "labels/render/engine/text_items.h"
#include "platform/core/files.h"
#include "platform/core/text.h"

namespace fs = std::filesystem;

namespace ulvic {
namespace {

using design::Kind;

// Turns one design file into a bitmap and an advanced copy beside it, with a notes file when the
// drawing lost something. renderLabelFile runs the steps in order: clear the earlier outputs, read
// and parse the design, draw it, then put the new files in place. The drawing functions share one
// RenderContext, which carries the canvas, the merge data and the list of losses that becomes the
// notes. A step that fails ends the run with an exit code and a message.
constexpr std::uintmax_t kMaxDesignBytes = 64u << 20;

void drawItem(const design::DesignItem& item, RenderContext& context) {
  switch (static_cast<Kind>(item.header.kind)) {
    case Kind::Picture:
      drawPictureItem(item, context);
      break;
    case Kind::CircularText:
      drawCircularText(item, context);
      break;
    case Kind::RichText:
      drawRichText(item, context);
      break;
    case Kind::MergePicture:
      drawMergePicture(item, context);
      break;
    case Kind::PlainText:
      drawPlainText(item, context);
      break;
    case Kind::Line:
      drawLineItem(item, context);
      break;
    case Kind::Rect:
      drawRectItem(item, context);
      break;
    case Kind::Ellipse:
      drawEllipseItem(item, context);
      break;
    case Kind::MergeText:
      drawMergeText(item, context);
      break;
    case Kind::Date:
      drawDate(item, context);
      break;
    case Kind::Time:
      drawTime(item, context);
      break;
    case Kind::Counter:
      drawCounter(item, context);
      break;
    // The kind is a raw number from the design cast to the enum, so a value without a case lands
    // here: that item draws nothing and the rest of the label still does.
    default:
      break;
  }
}

std::tm localNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

RenderOutcome failure(int exitCode, std::string message) { return {exitCode, std::move(message)}; }

// Writes `bytes` to the process's temporary name of `output`; the
// temporary path, or nothing with the reason. The outputs are not flushed
// to disk before their rename: they are working files that the next label
// renders anew, and a label is made in a tenth of a second.
std::optional<fs::path> writeTemporary(const fs::path& output, std::string_view bytes,
                                       std::string* why) {
  // The process id goes into the name so that two renderers at work on the same design do not
  // write into one temporary file.
  const fs::path temporary = labels::outputTemporaryPath(output, ::getpid());
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  bool ok = fd >= 0;
  // One write may take fewer bytes than asked: of 1000 bytes the first call may take 600, and the
  // next then starts at 600 with 400 left. An interrupted call is repeated from the same place; a
  // call that takes nothing counts as a failure.
  for (std::size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  // Closing can report a write error that came late, so a failed close fails the whole file.
  if (fd >= 0 && ::close(fd) != 0) ok = false;
  if (ok) return temporary;
  *why = "cannot write " + output.string() + ": " + std::strerror(errno);
  std::error_code ignored;
  fs::remove(temporary, ignored);
  return std::nullopt;
}

std::string noteLines(const std::vector<std::string>& losses) {
  std::string text;
  for (const std::string& loss : losses) text += loss + "\n";
  return text;
}

// The advanced copy first (it carries the next counter values), then the
// notes of what the label lost, then the label: a caller that finds the
// label finds the others beside it.
RenderOutcome writeOutputs(const fs::path& design, const std::string& advancedCopy,
                           const QImage& label, const std::vector<std::string>& losses) {
  // All files are written in full under temporary names before the first rename, so a write that
  // fails, on a full disk say, does so while no final name exists yet.
  const fs::path copy = labels::advancedCopyPath(design);
  const fs::path notes = labels::renderNotesPath(design);
  const fs::path bitmap = labels::renderedBitmapPath(design);
  std::string why;
  const auto copyTemporary = writeTemporary(copy, advancedCopy, &why);
  if (!copyTemporary) return failure(labels::kRenderNotWritten, why);
  std::optional<fs::path> notesTemporary;
  if (!losses.empty()) notesTemporary = writeTemporary(notes, noteLines(losses), &why);
  const fs::path bitmapTemporary = labels::outputTemporaryPath(bitmap, ::getpid());
  std::error_code ec;
  // Usable only once copyTemporary is known to hold a path. Files not yet written or already
  // renamed away are simply not found, and that error is ignored.
  const auto removeAll = [&] {
    std::error_code ignored;
    fs::remove(*copyTemporary, ignored);
    if (notesTemporary) fs::remove(*notesTemporary, ignored);
    fs::remove(bitmapTemporary, ignored);
  };
  // An empty notesTemporary is a failure only when there were losses to note. In that case the
  // bitmap is not tried, and `why` keeps the reason the notes gave.
  if ((!losses.empty() && !notesTemporary) || !writeBmp24(label, bitmapTemporary, &why)) {
    removeAll();
    return failure(labels::kRenderNotWritten, why);
  }
  // Each rename runs only if the one before it succeeded, which keeps the label last.
  fs::rename(*copyTemporary, copy, ec);
  if (!ec && notesTemporary) fs::rename(*notesTemporary, notes, ec);
  if (!ec) fs::rename(bitmapTemporary, bitmap, ec);
  // If the notes cannot be renamed, the copy already stands under its final name, so the final
  // names are removed too. The bitmap needs no such removal, as its rename is the last step. The
  // removals use their own error code, so `ec` still holds the rename's reason.
  if (ec) {
    removeAll();
    std::error_code ignored;
    fs::remove(copy, ignored);
    fs::remove(notes, ignored);
    return failure(labels::kRenderNotWritten,
                   "cannot put the rendered label in place: " + ec.message());
  }
  return {};
}

}  // namespace

void drawItems(const design::DesignRead& read, RenderContext& context) {
  for (const auto& background : read.backgrounds) drawBackground(background, context);
  for (auto item = read.items.rbegin(); item != read.items.rend(); ++item) drawItem(*item, context);
}

void drawDesign(const design::DesignRead& read, RenderContext& context) {
  drawItems(read, context);
  // The mask must come last, since whatever is drawn after it would show in the hole and outside
  // the disc. On a canvas 1417 pixels wide, a hole of 150 tenths is 177 pixels across and begins
  // 620 pixels from the edge.
  applyDiscMask(context.canvas, read.version.outerDiameter, read.version.holeDiameter);
}

RenderOutcome renderLabelFile(const RenderRequest& request) {
  if (request.source.empty()) return failure(labels::kRenderNoSource, "no label design was named");
  const fs::path& source = request.source;
  std::error_code ignored;
  // Removed before the design is even read, so that one which does not open or is refused leaves
  // no older label to be taken for its own.
  fs::remove(labels::renderedBitmapPath(source), ignored);
  fs::remove(labels::advancedCopyPath(source), ignored);
  fs::remove(labels::renderNotesPath(source), ignored);

  std::string why;
  const auto bytes = plat::readFile(source, kMaxDesignBytes, &why);
  if (!bytes) {
    return failure(labels::kRenderCannotOpen, "the design [" + source.string() + "] does not open" +
                                                  (why.empty() ? "" : ": " + why));
  }

  const fs::path folder = source.parent_path();
  design::ReadOptions options;
  if (!request.mergeData.empty()) options.mergePath = plat::utf8ToUtf16(request.mergeData.string());
  options.mergeFileOpens = [&folder](std::u16string_view path) {
    return findStoredFile(path, folder).has_value();
  };
  const design::DesignRead read = design::readDesign(*bytes, options);
  // Passed on before the status is checked, so the log of a refused design reaches the caller as
  // well.
  for (const std::string& line : read.log) request.log(line);
  if (read.status != design::ReadStatus::Read) {
    return failure(labels::kRenderRefused,
                   "the design [" + source.string() + "] is refused: " + read.error);
  }

  Canvas canvas;
  MergeData merge(read.basicData, folder);
  LanguageTexts language(request.languageFile);
  RenderContext context{
      canvas,     merge, language, folder, request.placeholders, request.now.value_or(localNow()),
      request.log};
  drawDesign(read, context);
  return writeOutputs(source, read.advancedCopy, canvas.image(), context.losses);
}

}  // namespace ulvic
