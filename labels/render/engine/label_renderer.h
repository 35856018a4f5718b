// Rendering one label design: read it (with its advanced copy), draw its
// backgrounds and then its items from the last to the first (the first item
// of the file lies on top), whiten what lies outside the disc, and write the
// advanced copy and the rendered label beside the design (render_outputs.h),
// each under a temporary name first, so callers see whole files or none.
//
// A rendering that fails leaves neither output under its final name (an
// older one of the same name is removed when the rendering starts) and says
// why through its exit code and message.
#pragma once

#include <QImage>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "labels/render/client/render_outputs.h"
#include "labels/render/design/design_reader.h"
#include "labels/render/engine/render_context.h"

namespace ulvic {

struct RenderRequest {
  std::filesystem::path source;
  std::filesystem::path mergeData;  // from the command line; empty: the design's
  bool placeholders = false;
  std::filesystem::path languageFile;  // "Language.ini"
  std::optional<std::tm> now;          // the local time when not given
  std::function<void(const std::string&)> log = [](const std::string&) {};
};

struct RenderOutcome {
  int exitCode = labels::kRenderOk;  // labels::RenderExit
  std::string message;               // why not, for the caller's log
};

RenderOutcome renderLabelFile(const RenderRequest& request);

// The drawing part alone, on the context's canvas: the backgrounds and
// items of a design read whole, then (drawDesign) the disc mask.
void drawItems(const design::DesignRead& read, RenderContext& context);
void drawDesign(const design::DesignRead& read, RenderContext& context);

}  // namespace ulvic
