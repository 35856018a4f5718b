// What every item drawing works with: the canvas, the design's merge data,
// the language texts, the command line's placeholder flag, the local time
// and the debug log.
#pragma once

#include <ctime>
#include <filesystem>
#include <functional>
#include <string>

#include "labels/render/engine/canvas.h"
#include "labels/render/engine/language_texts.h"
#include "labels/render/engine/merge_data.h"

namespace ulvic {

struct RenderContext {
  Canvas& canvas;
  MergeData& merge;
  LanguageTexts& language;
  std::filesystem::path designFolder;
  bool placeholders = false;  // merge fields drawn as "{Field<n>}"
  std::tm now{};              // local time of the rendering
  // A debug log text, with its "\r\n".
  std::function<void(const std::string&)> log = [](const std::string&) {};
};

}  // namespace ulvic
