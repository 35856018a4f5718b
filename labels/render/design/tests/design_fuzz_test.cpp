// The design reader over corrupted designs: every header field set to
// values a broken or hostile file may hold, truncation at and around every
// item boundary, and random byte damage. No crash, no size trusted beyond the
// bytes present, and a design read whole always gets a whole copy.
#include <gtest/gtest.h>

#include <random>

#include "labels/render/design/design_reader.h"
#include "labels/render/design/le_bytes.h"
#include "labels/render/design/tests/every_kind.h"

using namespace design;

namespace {

// What must hold for any input.
void expectSound(const std::string& bytes, const std::string& what) {
  ReadOptions options;
  options.mergeFileOpens = [](std::u16string_view) { return true; };
  const DesignRead read = readDesign(bytes, options);
  std::size_t held = 0;
  for (const auto& item : read.items) held += item.body.size() + item.embedded.size();
  for (const auto& bg : read.backgrounds) held += bg.embedded.size();
  EXPECT_LE(held, bytes.size()) << what;
  if (read.status == ReadStatus::Read) {
    EXPECT_EQ(read.advancedCopy.size(), bytes.size()) << what;
  } else {
    EXPECT_TRUE(read.advancedCopy.empty()) << what;
    EXPECT_FALSE(read.error.empty()) << what;
  }
}

const std::uint32_t kFieldValues[] = {
    0, 1, 3, 6, 16, 17, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 0xFFFFFFF0u, 1000000};

}  // namespace

TEST(DesignFuzz, EveryHeaderFieldFlipped) {
  for (const Version version : {Version{1, 3, 1200, 150}, Version{1, 0, 1200, 150}}) {
    const DesignWriter writer = everyKindDesign(version);
    const std::string design = writer.bytes();
    std::vector<std::size_t> fields;
    for (std::size_t at = 0; at < 54; at += 2) fields.push_back(at);  // preview headers
    for (std::size_t at = 0; at < kVersionSize; at += 4) fields.push_back(27702 + at);
    for (const std::size_t item : writer.itemOffsets()) {
      for (std::size_t at = 0; at < kItemHeaderSize; at += 4) fields.push_back(item + at);
      // The first fields of each body hold its lengths and counts.
      for (std::size_t at = 0; at < 24; at += 4) fields.push_back(item + kItemHeaderSize + at);
    }
    for (const std::size_t field : fields) {
      for (const std::uint32_t value : kFieldValues) {
        std::string bytes = design;
        putU32(bytes, field, value);
        expectSound(bytes, "field " + std::to_string(field) + " = " + std::to_string(value));
      }
    }
  }
}

TEST(DesignFuzz, TruncatedAtAndAroundEveryItemBoundary) {
  const DesignWriter writer = everyKindDesign({1, 3, 1200, 150});
  const std::string design = writer.bytes();
  std::vector<std::size_t> boundaries = writer.itemOffsets();
  boundaries.push_back(design.size());
  for (const std::size_t boundary : boundaries) {
    // At a boundary the design is whole, with fewer items.
    const DesignRead read = readDesign(design.substr(0, boundary));
    EXPECT_EQ(read.status, ReadStatus::Read) << boundary;
    for (const std::size_t cut : {boundary - 1, boundary + 1, boundary + kItemHeaderSize - 1,
                                  boundary + kItemHeaderSize + 1}) {
      if (cut >= design.size()) continue;
      const std::string bytes = design.substr(0, cut);
      EXPECT_EQ(readDesign(bytes).status, ReadStatus::CutShort) << cut;
      expectSound(bytes, "cut at " + std::to_string(cut));
    }
  }
  for (std::size_t cut = 0; cut < 27702 + kVersionSize; cut += 997) {
    expectSound(design.substr(0, cut), "cut in the preview at " + std::to_string(cut));
  }
}

TEST(DesignFuzz, RandomByteDamage) {
  const std::string design = everyKindDesign({1, 3, 1200, 150}).bytes();
  std::mt19937 random(15);
  std::uniform_int_distribution<std::size_t> where(27702, design.size() - 1);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int round = 0; round < 3000; ++round) {
    std::string bytes = design;
    for (int n = 0; n < 1 + round % 8; ++n) bytes[where(random)] = static_cast<char>(byte(random));
    expectSound(bytes, "round " + std::to_string(round));
  }
}
