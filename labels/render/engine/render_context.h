// What every item drawing works with: the canvas, the design's merge data,
// the language texts, the command line's placeholder flag, the local time,
// the debug log, and what the label lost.
#pragma once

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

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
  // What the label lost (a picture left out, merge fields without their
  // record), each told once: the caller is told through the render notes.
  std::vector<std::string> losses{};

  // Something the design asks for is left out of the label: the debug log
  // says so (a "STATE(...)" line), and the notes do, once per text.
  void leftOut(const std::string& what) {
    if (std::find(losses.begin(), losses.end(), what) != losses.end()) return;
    losses.push_back(what);
    log("STATE(" + what + ")\r\n");
  }
};

}  // namespace ulvic
