// Rendering designs in the test process.
#include "labels/render/engine/tests/render_fixture.h"

#include <fstream>

#include "labels/render/engine/label_renderer.h"
#include "labels/render/engine/local_paths.h"
#include "tests/support/test_env.h"

namespace ulvic::testing {

// Turns design bytes into an image in memory, with the log lines and losses beside it. Settings
// left unset are filled in first, with a fixed moment so that date and time items draw the same on
// any day. The design is then read, drawn on one canvas, and the results are gathered once drawing
// is done.
Rendered renderDesign(const std::string& bytes, RenderSettings settings) {
  ensureGuiApplication();
  if (settings.folder.empty()) settings.folder = testenv::root();
  // A year of 0 counts as unset, so a caller's own moment is kept only if it sets tm_year.
  if (settings.now.tm_year == 0) {
    settings.now.tm_year = 109;
    settings.now.tm_mon = 11;
    settings.now.tm_mday = 7;
    settings.now.tm_wday = 1;
    settings.now.tm_hour = 12;
    settings.now.tm_min = 5;
  }
  design::ReadOptions options;
  options.mergePath = settings.mergePath;
  const std::filesystem::path folder = settings.folder;
  options.mergeFileOpens = [folder](std::u16string_view path) {
    return findStoredFile(path, folder).has_value();
  };
  const design::DesignRead read = design::readDesign(bytes, options);
  Rendered rendered;
  rendered.log = read.log;
  // EXPECT rather than ASSERT, because ASSERT cannot return from a function with a result; drawing
  // goes on after a failed read.
  EXPECT_EQ(read.status, design::ReadStatus::Read) << read.error;
  Canvas canvas;
  MergeData merge(read.basicData, folder);
  LanguageTexts language(folder / "Language.ini");
  RenderContext context{canvas,
                        merge,
                        language,
                        folder,
                        settings.placeholders,
                        settings.now,
                        [&rendered](const std::string& line) { rendered.log.push_back(line); }};
  if (settings.discMask) {
    drawDesign(read, context);
  } else {
    drawItems(read, context);
  }
  rendered.image = canvas.image();
  rendered.losses = context.losses;
  return rendered;
}

design::DesignWriter fullDisc() { return design::DesignWriter({1, 3, 1200, 0}); }

// Integer division drops the fraction: 300 gives 354 (from 354.25).
int px(int tenths) { return tenths * 1417 / 1200; }

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace ulvic::testing
