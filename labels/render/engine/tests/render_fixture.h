// Rendering designs written by the design writer in the test process, and
// the small things the drawing tests share.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "labels/render/design/design_writer.h"
#include "labels/render/engine/tests/ink.h"

namespace ulvic::testing {

struct Rendered {
  QImage image;
  std::vector<std::string> log;
  std::vector<std::string> losses;  // what the label left out
};

struct RenderSettings {
  std::filesystem::path folder;             // where the design lies (pictures, merge data)
  std::optional<std::u16string> mergePath;  // the command line's merge data file
  bool placeholders = false;
  bool discMask = true;  // false: the whole square as the items left it
  std::tm now{};         // 2009-12-07 (a Monday) 12:05 unless set
};

// Reads and draws the design as the renderer does (backgrounds, items,
// disc mask), without writing any file.
Rendered renderDesign(const std::string& design, RenderSettings settings = {});

// A design with a disc that fills the canvas and no hole, so the mask
// leaves the whole square but its corners.
design::DesignWriter fullDisc();

// Pixel positions of design units.
int px(int tenths);

class DrawingTest : public ::testing::Test {
 protected:
  void SetUp() override { ensureGuiApplication(); }
};

void writeFile(const std::filesystem::path& path, const std::string& bytes);

}  // namespace ulvic::testing
