// Drawing designs whose numbers are damaged: every field of an item's
// header rectangle and of the start of its body set to values a broken or
// hostile file may hold. Each must draw (or be refused) without a crash and
// in bounded time and memory.
#include "labels/render/design/le_bytes.h"
#include "labels/render/design/tests/every_kind.h"
#include "labels/render/engine/label_renderer.h"
#include "labels/render/engine/tests/render_fixture.h"
#include "tests/support/test_env.h"

using namespace ulvic;
using namespace ulvic::testing;
using namespace design;

namespace {

void drawIfRead(const std::string& bytes) {
  const DesignRead read = readDesign(bytes);
  if (read.status != ReadStatus::Read) return;
  Canvas canvas;
  MergeData merge(read.basicData, testenv::root());
  LanguageTexts language(testenv::root() / "Language.ini");
  RenderContext context{canvas, merge, language, testenv::root()};
  drawDesign(read, context);
  EXPECT_EQ(canvas.image().size(), QSize(1417, 1417));
}

const std::uint32_t kValues[] = {0, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 1000000};

}  // namespace

class RenderFuzz : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { ensureGuiApplication(); }
};

TEST_P(RenderFuzz, DamagedNumbersOfOneItem) {
  const DesignWriter writer = everyKindDesign({1, 3, 1200, 150});
  const std::string design = writer.bytes();
  const std::size_t item = writer.itemOffsets()[static_cast<std::size_t>(GetParam())];
  std::vector<std::size_t> fields;
  for (std::size_t at = 12; at <= 24; at += 4) fields.push_back(item + at);
  const std::size_t body = item + kItemHeaderSize;
  for (std::size_t at = 0; at < 64; at += 4) fields.push_back(body + at);
  if (u32At(design, item + 8) == 6) {  // circular text: its size, angles, radius
    for (std::size_t at = 256; at < 360; at += 4) fields.push_back(body + at);
  }
  for (const std::size_t field : fields) {
    for (const std::uint32_t value : kValues) {
      std::string bytes = design;
      putU32(bytes, field, value);
      drawIfRead(bytes);
    }
  }
}

// The items after the merge settings, kinds 1 to 4 and the background.
INSTANTIATE_TEST_SUITE_P(EveryKind, RenderFuzz, ::testing::Range(3, 18));
