// The label dialogs over a real frame. "Create New Label" with a designer:
// the label source dialog starts it with the program's mailbox caption, and
// the saved label it sends back (kind 1001) becomes the label source on the
// confirm page; a designer closed without a file gives the buttons back. The
// designer here is a stand-in; the mailbox, the frame and the host over it
// are the real ones. And the calibration dialog's waits: while it waits, the
// robots manager's records go to it, not to the program.
#include <gtest/gtest.h>

#include "frame/frame.h"
#include "labels/print/dialogs/model/frame_dialog_host.h"
#include "labels/print/dialogs/model/label_source.h"
#include "labels/print/dialogs/tests/gui_application.h"
#include "labels/print/dialogs/tests/test_designs.h"
#include "platform/core/files.h"
#include "platform/mailbox/mailbox.h"
#include "platform/registry/registry.h"
#include "suite/programs.h"
#include "suite/registry_keys.h"
#include "tests/support/test_env.h"

DIALOG_TEST_APPLICATION(QGuiApplication);

using namespace labeldialogs;
namespace fs = std::filesystem;

namespace {

class Owner : public frame::FrameQueries {
 public:
  std::string caption() const override { return "Print Label"; }
};

class DesignerRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    auto designer = plat::RegistryKey::create(plat::RegRoot::CurrentUser,
                                              suite::makerSubkey(suite::toolkeys::kOvlabeler));
    designer->setString({}, testenv::program("fake_designer").string());
    designer->setString("ULP", testenv::program("Ulvic").string());
    frame = std::make_unique<frame::Frame>(owner, *suite::findApp("Fennic"));
    ASSERT_TRUE(frame->start());
    host = std::make_unique<FrameDialogHost>(*frame);
    dialog = std::make_unique<LabelSource>(*host, LabelSource::Mode::Wizard,
                                           testenv::root() / "Template");
    // What the program does with the mailbox's label-file messages.
    QObject::connect(&frame->router, &frame::MessageRouter::labelFileMissing, dialog.get(),
                     [this] { dialog->EnableButtons(true); });
    ::setenv("FAKE_DESIGNER_ARGS", (testenv::root() / "designer.args").c_str(), 1);
    dialog->prepare();
    dialog->showFirstPage();
  }
  void TearDown() override {
    ::unsetenv("FAKE_DESIGNER_FILE");
    ::unsetenv("FAKE_DESIGNER_ARGS");
  }
  // The next label-file message the mailbox queued.
  std::optional<std::string> deliveredFile() {
    std::optional<std::string> file;
    dialogtest::pumpUntil([&] {
      while (auto message = frame->takeMessage())
        if (message->kind == plat::COPYDATA_LABEL_FILE) file = message->text;
      return file.has_value();
    });
    return file;
  }

  Owner owner;
  std::unique_ptr<frame::Frame> frame;
  std::unique_ptr<FrameDialogHost> host;
  std::unique_ptr<LabelSource> dialog;
};

}  // namespace

TEST_F(DesignerRoundTrip, TheSavedLabelBecomesTheSource) {
  ASSERT_TRUE(dialog->newDesignAllowed());
  const fs::path saved = dialogtest::writeFile(testenv::root() / "Designs" / "new label.jvd",
                                               dialogtest::counterMergeDesign(1, 0));
  ::setenv("FAKE_DESIGNER_FILE", saved.c_str(), 1);
  dialog->setChoice(LabelSource::Choice::NewDesign);
  dialog->btnNextClick();
  EXPECT_FALSE(dialog->buttons().nextEnabled);  // until the designer answers
  EXPECT_FALSE(dialog->buttons().cancelEnabled);
  const auto file = deliveredFile();
  ASSERT_TRUE(file);
  EXPECT_EQ(plat::readFile(testenv::root() / "designer.args"),
            "CALLER=" + frame->szMailboxTitle() + "\n");
  dialog->designerDelivered(*file);  // the program's tmrLabelerDone
  EXPECT_EQ(dialog->page(), 2);
  EXPECT_EQ(dialog->labelSource(), saved);
  EXPECT_TRUE(dialog->buttons().okShown);
  EXPECT_TRUE(dialog->buttons().cancelEnabled);
  dialog->btnBackClick();  // a new design's confirm page goes back to page 0
  EXPECT_EQ(dialog->page(), 0);
}

TEST_F(DesignerRoundTrip, ADesignerClosedWithoutAFileGivesTheButtonsBack) {
  dialog->setChoice(LabelSource::Choice::NewDesign);
  dialog->btnNextClick();
  EXPECT_FALSE(dialog->buttons().nextEnabled);
  ASSERT_TRUE(dialogtest::pumpUntil([&] { return dialog->buttons().nextEnabled; }));
  EXPECT_EQ(dialog->page(), 0);
  EXPECT_FALSE(frame->takeMessage());
}

TEST_F(DesignerRoundTrip, RecordsGoToTheCalibrationDialogOnlyWhileItWaits) {
  std::vector<std::string> routed;
  host->routeReplies(
      [&](const plat::NotifyMessage& record) { routed.push_back(plat::actionText(record)); });
  const auto send = [&](const char* action) {
    ASSERT_EQ(plat::mailbox::send(
                  frame->szMailboxTitle(), plat::COPYDATA_NOTIFY,
                  plat::packNotify(plat::makeNotify("Autoloader", "P", action, "OK", ""))),
              plat::mailbox::SendResult::Delivered);
  };
  send("load");
  ASSERT_TRUE(dialogtest::pumpUntil([&] { return routed.size() == 1; }));
  EXPECT_EQ(routed.front(), "load");
  EXPECT_FALSE(frame->takeMessage());  // not the program's
  host->routeReplies({});
  send("unload");
  std::optional<frame::QueuedMessage> queued;
  ASSERT_TRUE(dialogtest::pumpUntil([&] { return (queued = frame->takeMessage()).has_value(); }));
  EXPECT_EQ(plat::actionText(*queued->record), "unload");
  EXPECT_EQ(routed.size(), 1u);
}
