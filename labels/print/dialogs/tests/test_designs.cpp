// Designs and reference labels for the dialogs' tests (see test_designs.h).
#include "labels/print/dialogs/tests/test_designs.h"

#include <gtest/gtest.h>

#include <fstream>

#include "labels/render/client/render_run.h"
#include "labels/render/design/design_writer.h"
#include "labels/render/design/tests/every_kind.h"
#include "platform/core/files.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;
using namespace design;

namespace dialogtest {

std::string counterMergeDesign(std::int32_t counter, std::int32_t recordNumber,
                               const std::u16string& mergeData) {
  DesignWriter w({1, 3, 1180, 220});
  w.counter({300, 400, 900, 500}, counterBody(u"Disc ???", counter));
  // Without merge data the design holds the counter alone, with neither a data record nor a field
  // that would refer to one.
  if (!mergeData.empty()) {
    BasicDataBody data = basicDataBody(mergeData, recordNumber);
    data.recordOffset = 1;
    w.basicData(data);
    MergeTextBody field;
    field.head.sizeMm = 6;
    field.field = 1;
    w.mergeText({300, 650, 900, 750}, field);
  }
  return w.bytes();
}

std::string templateDesign(std::int32_t counter, std::int32_t recordNumber) {
  DesignWriter w({1, 3, 1180, 220});
  BasicDataBody data = basicDataBody(u"", recordNumber);
  // The offset is added to the stored number, so recordNumber 0 stands for record 1.
  data.recordOffset = 1;
  w.basicData(data);
  for (int field = 1; field <= 2; ++field) {
    MergeTextBody text;
    text.head.sizeMm = 5;
    text.field = field;
    // Field 1 spans 450 to 550 and field 2 spans 600 to 700, which leaves both clear of the
    // counter that starts at 850.
    w.mergeText({200, 300 + 150 * field, 1000, 400 + 150 * field}, text);
  }
  w.counter({400, 850, 800, 950}, counterBody(u"No. ??", counter));
  return w.bytes();
}

fs::path writeFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  // Binary mode keeps line-end bytes as given. The temporary stream closes at the end of this
  // statement, so the file is complete when the path is returned.
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

std::string referenceLabel(const std::string& design, const std::string& name,
                           const fs::path& beside, const fs::path& mergeFile) {
  // The running number gives each call a fresh folder, so copy_file, which refuses to overwrite,
  // meets no file of an earlier call.
  static int scratch = 0;
  const fs::path folder = testenv::root() / ("reference " + std::to_string(++scratch));
  const fs::path file = writeFile(folder / name, design);
  // The file keeps its own name, because a design refers to it relative to its folder.
  if (!beside.empty()) fs::copy_file(beside, folder / beside.filename());
  const labels::RenderRun run =
      labels::runLabelRenderer(testenv::program("Ulvic"), file, mergeFile);
  // A failed rendering fails the test but does not stop it; the caller then gets an empty string
  // if no bitmap can be read.
  EXPECT_EQ(run.status, labels::RenderRun::Status::Rendered) << run.message;
  return plat::readFile(run.bitmap).value_or("");
}

}  // namespace dialogtest
