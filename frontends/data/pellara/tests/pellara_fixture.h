// The data-disc wizard with its window, in the test process, on fake peers
// (fake_peers.h): a robot in the robot tree, a "Check" answered at once, and
// a queue manager that does what the test says.
#pragma once

#include <gtest/gtest.h>

#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <memory>

#include "frame/wizard/forms/autoloader_page.h"
#include "frame/wizard/tests/fake_peers.h"
#include "frontends/data/pellara/main_form.h"
#include "frontends/data/wizard/data_disc_wizard.h"
#include "suite/programs.h"
#include "tests/support/test_env.h"

// Test messages print texts as texts.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace pellaratest {

using namespace frontendtest;
namespace fs = std::filesystem;

// The parent folders are made first because an ofstream creates none. An existing file is cut to
// the new length, and each byte is the letter d, so only the size and name tell files apart.
inline void writeFile(const fs::path& path, std::size_t bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << std::string(bytes, 'd');
}

// Drags file URIs onto `target` and drops them there, as the desktop's file
// manager does.
inline void dropFiles(QWidget* target, const std::vector<fs::path>& paths) {
  QMimeData data;
  QList<QUrl> urls;
  for (const auto& path : paths) urls << QUrl::fromLocalFile(QString::fromStdString(path.string()));
  data.setUrls(urls);
  // The point is in the target's own coordinates, so a caller aiming at a list passes its
  // viewport, the widget that shows the rows.
  const QPointF at(target->width() / 2.0, target->height() / 2.0);
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  // sendEvent returns only after the target has handled the event, so the mime data and the events
  // can live on the stack.
  QApplication::sendEvent(target, &enter);
  QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &move);
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
}

class PellaraFixture : public ::testing::Test {
 protected:
  // The order matters: the robot is in the tree before the wizard starts, and the fake starter and
  // the short answer limit are set before start(), so no real program is launched.
  void SetUp() override {
    widgetApp();
    publishRobot(robotStyle());
    source = testenv::root() / "source";
    writeFile(source / "readme.txt", 100);
    writeFile(source / "b.txt", 3000);
    writeFile(source / "c.txt", 5000);
    writeFile(source / "docs" / "notes.txt", 50000);
    fs::create_directories(source / "docs" / "empty");
    owner = std::make_unique<pellara::DataDiscWizard>(*suite::findApp("Pellara"));
    peers = std::make_unique<FakePeers>(*owner);
    owner->starter = peers->starter();
    owner->answerLimit = std::chrono::milliseconds(400);
    std::string error;
    ASSERT_TRUE(owner->start(&error)) << error;
    form = std::make_unique<pellara::TfrmMain>(*owner,
                                               wizard::loadWizardCaptions(owner->texts(), false));
    form->show();
  }
  // The window works on the owner, so it goes first. The peers go last because the owner holds the
  // starter they gave it; the members' own reverse order would destroy them before the owner.
  void TearDown() override {
    form.reset();
    owner.reset();
    peers.reset();
  }
  // Called from SetUp rather than from a constructor, so an override in a derived fixture takes
  // effect.
  virtual std::string robotStyle() const { return "Writer-Printer"; }

  // Waits for Next to be enabled, so it fits only robots that can write: with the style "Printer
  // only" Next stays disabled.
  bool robotListed() {
    return pumpUntil([this] { return form->btnNext->isVisible() && form->btnNext->isEnabled(); });
  }
  // A failed assertion here leaves only this helper; the calling test runs on.
  void click(QPushButton* button) {
    ASSERT_TRUE(button->isVisible() && button->isEnabled()) << button->text().toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
  }
  bool added() {
    return pumpUntil([this] { return !owner->adding(); });
  }
  // To the confirmation step through the owner, with the source's files.
  void toConfirmation() {
    ASSERT_TRUE(robotListed());
    owner->nextClicked();
    owner->nextClicked();
    // The folder itself is added, so the disc's top holds the single entry "source" with the four
    // files below it.
    owner->session().addSources({QString::fromStdString(source.string())});
    ASSERT_TRUE(added());
    owner->session().next();
    owner->nextClicked();
    ASSERT_EQ(owner->step(), 6);
  }
  // Lists the disc's top level only, folders before files whatever the order of adding.
  QStringList discNames() const {
    QStringList names;
    for (const auto* folder : owner->compilation().disc()->subfolders()) names << folder->name();
    for (const auto& file : owner->compilation().disc()->files()) names << file->name;
    return names;
  }

  fs::path source;
  std::unique_ptr<pellara::DataDiscWizard> owner;
  std::unique_ptr<FakePeers> peers;
  std::unique_ptr<pellara::TfrmMain> form;
};

}  // namespace pellaratest
