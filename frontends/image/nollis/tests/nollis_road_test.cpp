// The data-to-image program end to end with the real data burner: files
// compiled in its windows (offscreen) become a Joliet image that isoinfo
// lists with the names as given, and a UDF image udfinfo reads with its
// title; without the data burner the user is told and Back leads on.
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <fstream>
#include <iostream>
#include <memory>

#include "frame/wizard/tests/fake_peers.h"
#include "frontends/image/nollis/data_to_image.h"
#include "frontends/image/nollis/main_form.h"
#include "platform/registry/registry.h"
#include "suite/programs.h"
#include "suite/registry_keys.h"
#include "tests/support/robot_tree.h"
#include "tests/support/test_env.h"

using namespace frontendtest;
using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Build = nollis::DataToImageWizard::Build;

namespace {

// Runs the program's own windows and owner against the registered data burner and checks the
// results with outside readers. Each test calls compile to reach the confirmation and then build
// to press Process and wait for the end. The fixture holds one owner and one form at a time, and
// the form refers to the owner, so it has to be destroyed first. This forty-character name shows
// whether the Joliet image keeps long names unchanged.
const std::string kLongName = "a file name of forty characters long.txt";

class NollisRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    widgetApp();
    testenv::registerToolPaths();
    source = testenv::root() / "holiday";
    fs::create_directories(source / "photos");
    std::ofstream(source / kLongName) << "forty";
    // A larger file in a subfolder, so the compilation covers a folder as well as a single file.
    std::ofstream(source / "photos" / "beach.jpg", std::ios::binary) << std::string(200000, 'b');
  }
  void TearDown() override {
    // On a failure the logs below the test root are printed, which shows what the separate burner
    // process reported.
    if (HasFailure()) {
      for (const auto& entry : fs::recursive_directory_iterator(
               testenv::root(), fs::directory_options::skip_permission_denied))
        if (entry.path().extension() == ".log")
          std::cerr << "---- " << entry.path() << "\n" << std::ifstream(entry.path()).rdbuf();
    }
    // The form goes first because it keeps a reference to the owner.
    form.reset();
    owner.reset();
  }

  // The program opened, the format chosen, the source compiled, and the
  // confirmation reached with `image` as the image path.
  void compile(int format, const QString& title, const fs::path& image) {
    // compile can run twice in one test; the old form must be gone before the assignment below
    // destroys its owner.
    form.reset();
    owner = std::make_unique<nollis::DataToImageWizard>(*suite::findApp("Nollis"));
    std::string error;
    ASSERT_TRUE(owner->start(&error)) << error;
    form = std::make_unique<nollis::TfrmMain>(*owner,
                                              wizard::loadWizardCaptions(owner->texts(), false));
    // Replaces the save dialog, whose modal loop would otherwise hold the test when the
    // confirmation asks for a path.
    form->chooseImagePath = [image] { return QString::fromStdString(image.string()); };
    form->show();
    owner->chooseFileSystem(nollis::DataToImageWizard::fileSystems().value(format));
    owner->setDiscTitle(title);
    QTest::mouseClick(form->btnNext, Qt::LeftButton);
    owner->session().addSources({QString::fromStdString((source / kLongName).string()),
                                 QString::fromStdString((source / "photos").string())});
    // Adding goes on while events are pumped, so the test waits for its end before moving to the
    // confirmation.
    ASSERT_TRUE(pumpUntil([this] { return !owner->session().adding(); }));
    owner->session().next();
    // An enabled Process proves that the path has arrived, not that the job is written; a click
    // may still have to wait for the writer.
    ASSERT_TRUE(pumpUntil([this] { return form->btnProcess->isEnabled(); }, 30000));
  }
  void build() {
    QTest::mouseClick(form->btnProcess, Qt::LeftButton);
    // None counts as unfinished too: the build stays there while Process waits for the job file.
    ASSERT_TRUE(pumpUntil([this] { return owner->build() != Build::Running &&
                                          owner->build() != Build::None; },
                          120000));
  }

  fs::path source;
  std::unique_ptr<nollis::DataToImageWizard> owner;
  std::unique_ptr<nollis::TfrmMain> form;
};

TEST_F(NollisRoad, JolietAndUdfImagesAreReadByOutsideReaders) {
  const fs::path joliet = testenv::root() / "joliet.iso";
  // Format 1 is "ISO9660 JOLIET" in the fileSystems list, and 2 further down is "UDF".
  compile(1, QStringLiteral("HOLIDAY"), joliet);
  build();
  ASSERT_EQ(owner->build(), Build::Done);
  // -J makes isoinfo list the Joliet names, where the long name must appear in full.
  const auto listed = testenv::run("/usr/bin/isoinfo", {"-l", "-J", "-i", joliet.string()}, 60s);
  EXPECT_NE(listed.out.find(kLongName), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find("beach.jpg"), std::string::npos) << listed.out;

  const fs::path udf = testenv::root() / "udf.iso";
  // Starts over with a new owner and form, so nothing of the Joliet run's settings carries into
  // this image.
  compile(2, QStringLiteral("Holiday"), udf);
  build();
  ASSERT_EQ(owner->build(), Build::Done);
  const auto info = testenv::run("/usr/bin/udfinfo", {udf.string()}, 60s);
  EXPECT_EQ(info.exitCode, 0) << info.err;
  EXPECT_NE(info.out.find("label=Holiday"), std::string::npos) << info.out;
}

TEST_F(NollisRoad, WithoutTheDataBurnerTheUserIsToldAndGoesBack) {
  // Points the burner's registered path at a program that does not exist, so its start is refused
  // and the build fails.
  plat::RegistryKey::create(plat::RegRoot::CurrentUser,
                            suite::makerSubkey(suite::toolkeys::kTrimbel))
      ->setString({}, (testenv::root() / "gone" / "Trimbel").string());
  compile(2, QStringLiteral("Holiday"), testenv::root() / "none.iso");
  build();
  EXPECT_EQ(owner->build(), Build::Failed);
  ASSERT_TRUE(pumpUntil([this] { return !form->openNotices().isEmpty(); }));
  // The notices are closed before Back is clicked, as a user would have to do.
  for (QMessageBox* box : form->openNotices()) box->accept();
  EXPECT_FALSE(fs::exists(testenv::root() / "none.iso"));
  ASSERT_TRUE(form->btnBack->isEnabled());
  QTest::mouseClick(form->btnBack, Qt::LeftButton);
  // Back from a failed build must show the compilation again, not just the format page.
  EXPECT_TRUE(owner->session().shown());
}

}  // namespace
