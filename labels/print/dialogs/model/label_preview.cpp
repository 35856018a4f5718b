// Building the preview picture (see label_preview.h).
#include "labels/print/dialogs/model/label_preview.h"

#include <unistd.h>

#include <system_error>

#include "frame/file_helpers.h"
#include "labels/print/dialogs/model/merge_fields.h"
#include "labels/render/client/render_outputs.h"
#include "labels/render/client/render_run.h"
#include "platform/core/text.h"
#include "platform/pictures/picture_file.h"

namespace fs = std::filesystem;

namespace labeldialogs {
namespace {

// Renders a design (with its merge-field file for a template) and returns
// the label, removing every file the rendering made.
std::optional<QImage> renderedLabel(const PreviewRequest& request, bool isTemplate,
                                    std::string* problem) {
  if (request.renderer.empty()) {
    *problem = "the label renderer is not installed";
    return std::nullopt;
  }
  // The name carries the time to the second and the process id, which keeps previews of different
  // processes from sharing files.
  const fs::path copy = previewCopyPath(request.tempFolder, plat::localNow());
  fs::path mergeFile;
  if (isTemplate) {
    mergeFile = copy;
    mergeFile.replace_extension(".txt");
  }
  // The paths are fixed before anything is written, so the removal below covers every branch, a
  // failed copy included.
  const fs::path made[] = {copy, labels::advancedCopyPath(copy), labels::renderedBitmapPath(copy),
                           mergeFile};
  std::optional<QImage> label;
  if (!frame::CopyFileContents(request.source, copy)) {
    *problem = "the design could not be copied to " + copy.string();
  } else if (isTemplate &&
             !writeMergeFieldFile(mergeFile, frame::BuildMergeFieldLine(request.fields, 1))) {
    *problem = "the field texts could not be written to " + mergeFile.string();
  } else {
    // Reached only when the working copy, and for a template its merge file, have been written. A
    // plain design passes an empty merge-file path.
    const labels::RenderRun run = labels::runLabelRenderer(
        request.renderer, copy, mergeFile, labels::kRenderTimeout, request.source.parent_path());
    QImage image;
    std::string why;
    if (run.status != labels::RenderRun::Status::Rendered)
      *problem = run.message;
    else if (image = plat::readPictureFile(run.bitmap, &why); image.isNull())
      *problem = "the rendered label could not be read: " + why;
    else
      label = image;
  }
  // Removal comes after the picture has been read into memory, so the returned label does not
  // depend on the rendered file. Errors are ignored because some of the files may never have been
  // made.
  std::error_code ignored;
  for (const fs::path& file : made)
    if (!file.empty()) fs::remove(file, ignored);
  return label;
}

}  // namespace

// tm_year counts from 1900 and tm_mon from 0, hence the two additions: a tm_mon of 0 is written as
// "01". The fixed widths keep the names in time order for years of four digits.
fs::path previewCopyPath(const fs::path& tempFolder, const std::tm& local) {
  return tempFolder / plat::format("%d%02d%02d_%02d%02d%02d_%d.jvd", local.tm_year + 1900,
                                   local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                                   local.tm_sec, static_cast<int>(::getpid()));
}

// A failure does not stop the picture: each failing branch leaves `label` empty and sets
// `problem`, and the disc is drawn all the same. The caller has to look at `problem` to tell a
// blank disc from a white label.
PreviewPicture buildPreview(const PreviewRequest& request) {
  PreviewPicture preview;
  std::optional<QImage> label;
  switch (frame::ProbeLabelFile(request.source)) {
    case frame::ProbeBmp:
    case frame::ProbeJpeg:
      // labelPicture() gives no reason when it fails, so the text is set here; the rendering
      // branches fill in their own.
      label = labelPicture(request.source, kPreviewSide, request.tempFolder);
      if (!label) preview.problem = "the picture could not be read";
      break;
    case frame::ProbeLabelJvd:
      label = renderedLabel(request, false, &preview.problem);
      break;
    case frame::ProbeTemplateJve:
      label = renderedLabel(request, true, &preview.problem);
      break;
    case frame::ProbeLabelJv3:
    case frame::ProbeLabelJvf:
      preview.problem = "designs of this kind cannot be shown";
      break;
    default:
      // Not a BMP or JPEG picture nor a design: no other image plug-in is
      // asked (an SVG may name a FIFO or a device).
      preview.problem = "the file is no label this program can show";
      break;
  }
  // A missing label is replaced by a white one that passes through the same calibration, so the
  // disc still shows which area would be printed.
  QImage white(kPreviewSide, kPreviewSide, QImage::Format_RGB32);
  white.fill(Qt::white);
  preview.picture = discPicture(label ? *label : white, kPreviewSide, request.look);
  return preview;
}

}  // namespace labeldialogs
