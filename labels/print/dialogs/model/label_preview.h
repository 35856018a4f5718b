// The preview window's picture: the chosen label source as it will look on
// the disc, 480 pixels across. Pictures are read as they are; a label
// design, and a template with the field texts of the label dialog, are
// rendered by the label renderer through a working copy in the suite's
// temporary folder, whose files are removed again whatever the outcome.
#pragma once

#include <QImage>
#include <filesystem>
#include <string>
#include <vector>

#include "labels/print/dialogs/model/disc_picture.h"

namespace labeldialogs {

struct PreviewRequest {
  std::filesystem::path source;        // the label source
  std::vector<std::u16string> fields;  // a template's field texts
  std::filesystem::path renderer;      // the label renderer; empty: not installed
  std::filesystem::path tempFolder;    // the suite's temporary folder
  DiscLook look;
};

struct PreviewPicture {
  QImage picture;       // kPreviewSide x kPreviewSide
  std::string problem;  // why the disc shows no label; empty when it does
};

PreviewPicture buildPreview(const PreviewRequest& request);

// The working copy's name for a rendering at the local time `local` by this
// process: "<temp>/YYYYMMDD_hhmmss_<pid>.jvd".
std::filesystem::path previewCopyPath(const std::filesystem::path& tempFolder,
                                      const std::tm& local);

}  // namespace labeldialogs
