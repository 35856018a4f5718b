// The renderer's output names and the bounded run, with stand-in renderers
// that hang, fail or write nothing (the real renderer is run by its own tests).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "labels/render/client/render_outputs.h"
#include "labels/render/client/render_run.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;
using namespace labels;

namespace {

fs::path script(const std::string& name, const std::string& body) {
  const fs::path path = testenv::root() / name;
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  ::chmod(path.c_str(), 0755);
  return path;
}

}  // namespace

TEST(RenderOutputs, NamesBesideTheDesign) {
  struct Case {
    const char *design, *bitmap;
  };
  for (const Case c : {Case{"/t/a.jvd", "/t/a~.bmp"}, Case{"/t/label.JVE", "/t/label~.bmp"},
                       Case{"/t/noext", "/t/noext~.bmp"}, Case{"/my.labels/x", "/my.labels/x~.bmp"},
                       Case{"/t/a.b.jvd", "/t/a.b~.bmp"}}) {
    EXPECT_EQ(renderedBitmapPath(c.design), fs::path(c.bitmap)) << c.design;
  }
  EXPECT_EQ(advancedCopyPath("/t/a.jvd"), fs::path("/t/a.jvd~"));
  EXPECT_EQ(outputTemporaryPath("/t/a~.bmp", 42), fs::path("/t/a~.bmp.42.tmp"));
  EXPECT_EQ(renderArguments("/a b/c.jvd", "/t/f 1.txt"),
            (std::vector<std::string>{"--Source=/a b/c.jvd", "--LOADMERFILD=/t/f 1.txt"}));
  EXPECT_EQ(renderArguments("/c.jvd"), (std::vector<std::string>{"--Source=/c.jvd"}));
}

TEST(RenderRun, EveryEndIsClearAndBounded) {
  const fs::path design = testenv::root() / "d.jvd";
  fs::remove(renderedBitmapPath(design));
  ::setenv("D", design.c_str(), 1);
  ::setenv("B", renderedBitmapPath(design).c_str(), 1);
  // A renderer that hangs is ended at the time-out, its half-written label removed.
  const fs::path hanging =
      script("hang", "echo part > \"$B.$$.tmp\"; echo $$ > \"$B.pid\"; exec sleep 60");
  RenderRun run = runLabelRenderer(hanging, design, {}, std::chrono::milliseconds(300));
  EXPECT_EQ(run.status, RenderRun::Status::TimedOut);
  EXPECT_FALSE(run.message.empty());
  std::string pid;
  std::ifstream(renderedBitmapPath(design).string() + ".pid") >> pid;
  EXPECT_FALSE(fs::exists(renderedBitmapPath(design).string() + "." + pid + ".tmp"));

  run = runLabelRenderer(script("refuses", "exit 3"), design);
  EXPECT_EQ(run.status, RenderRun::Status::Failed);
  EXPECT_EQ(run.exitCode, kRenderRefused);
  EXPECT_EQ(run.message, describeRenderExit(kRenderRefused));

  // Success claimed but no bitmap: still a failure.
  run = runLabelRenderer(script("silent", "exit 0"), design);
  EXPECT_EQ(run.status, RenderRun::Status::Failed);

  // The arguments arrive whole, and a bitmap written means rendered.
  const fs::path writes =
      script("writes",
             "[ \"$1\" = \"--Source=$D\" ] && [ \"$2\" = \"--LOADMERFILD=/m 1.txt\" ]"
             " && echo BM > \"$B\"");
  run = runLabelRenderer(writes, design, "/m 1.txt");
  EXPECT_EQ(run.status, RenderRun::Status::Rendered) << run.message;
  EXPECT_EQ(run.bitmap, renderedBitmapPath(design));

  // It starts in the working folder given (where a design's relative names point).
  fs::remove(renderedBitmapPath(design));
  const fs::path folder = testenv::root() / "design folder";
  fs::create_directories(folder);
  ::setenv("W", folder.c_str(), 1);
  const fs::path inFolder = script("in-folder", "[ \"$(pwd)\" = \"$W\" ] && echo BM > \"$B\"");
  run = runLabelRenderer(inFolder, design, {}, kRenderTimeout, folder);
  EXPECT_EQ(run.status, RenderRun::Status::Rendered) << run.message;

  run = runLabelRenderer(testenv::root() / "missing", design);
  EXPECT_EQ(run.status, RenderRun::Status::NotStarted);
  EXPECT_FALSE(run.message.empty());
}
