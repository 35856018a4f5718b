// The print-label program's owner in-process, for its tests: a robot in the
// robot tree, the records the robots manager sends, and program starts that
// are recorded, never run.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "labels/print/owner/fennic_app.h"
#include "platform/core/files.h"
#include "platform/core/text.h"
#include "platform/mailbox/notify_message.h"
#include "platform/registry/registry.h"
#include "suite/programs.h"
#include "suite/registry_keys.h"
#include "tests/support/listener.h"
#include "tests/support/test_env.h"

namespace ownertest {

namespace fs = std::filesystem;
using namespace fennic;
using namespace std::chrono_literals;

inline const std::string kRobot = "20240101000001";

// A robot in the robot tree with printers (or writers), online. The tree
// names no robots manager that exists: the frame's own "Check" starts
// nothing.
inline void addRobot(const std::string& style, const std::vector<std::string>& printers,
                     const std::vector<std::string>& writers = {}, bool online = true) {
  auto tree = plat::RegistryKey::create(plat::RegRoot::CurrentUser, suite::kRobotTreeKey);
  ASSERT_TRUE(tree);
  tree->setString({}, (testenv::root() / "no-robots-manager").string());
  auto robot = tree->createSubkey(kRobot);
  robot->setString({}, "Front Robot");
  robot->setString("Model", "Velmora DiscRobot 3000 (simulated)");
  robot->setString("Style", style);
  robot->setDword("Online", online ? 1 : 0);
  robot->setDword("Writers", static_cast<std::uint32_t>(writers.size()));
  robot->setDword("Printers", static_cast<std::uint32_t>(printers.size()));
  for (std::size_t i = 0; i < writers.size(); ++i)
    robot->createSubkey(plat::numbered("Writer", i + 1))->setString({}, writers[i]);
  for (std::size_t i = 0; i < printers.size(); ++i)
    robot->createSubkey(plat::numbered("Printer", i + 1))->setString({}, printers[i]);
}

class OwnerTest : public ::testing::Test {
 protected:
  void SetUp() override { testenv::qtApp(); }

  // A started owner whose printer library answers `type` for every device.
  void start(int type = 4) {
    app = std::make_unique<FennicApp>(*suite::findApp("Fennic"),
                                      [type](const std::string&) { return type; });
    app->starter = [this](const plat::ProgramStart& start, std::function<void(int)>) {
      started.push_back(start.program.filename().string() + " " +
                        plat::joinCommandLine(start.args));
      plat::StartResult result;
      result.started = true;
      return result;
    };
    QObject::connect(app.get(), &FennicApp::labelSourceRequested, [this] { ++labelRequests; });
    QObject::connect(app.get(), &FennicApp::noticeRaised, [this](const wizard::Notice& notice) {
      boxes.push_back(notice.text.toStdString());
      if (notice.answered) answerNotice = notice.answered;
    });
    QObject::connect(app.get(), &FennicApp::closed, [this] { ++closes; });
    std::string error;
    ASSERT_TRUE(app->start(&error)) << error;
    settle();
  }
  // Until the owner has done what the last step started (see pumpUntilIdle).
  void settle() { ASSERT_TRUE(testenv::pumpUntilIdle()); }
  // Until `done` holds: for what other threads do (the printer-type probe,
  // the label's checks).
  static bool until(const std::function<bool()>& done) {
    return testenv::pumpUntil(done, std::chrono::seconds(20));
  }

  // A record as the mailbox hands it over.
  void receive(const plat::NotifyMessage& record) {
    app->frame().router.handle(plat::COPYDATA_NOTIFY,
                               QByteArray::fromStdString(plat::packNotify(record)),
                               /*fromRobotsManager=*/true);
    settle();
  }
  void answer(const std::string& action, const std::string& device, const std::string& result,
              const std::string& info) {
    receive(plat::makeNotify("Autoloader", device, action, result, info));
  }
  // The robots manager's answer to the frame's "Check": the robot list is
  // read, the robot chosen and checked, and its printer's type known.
  // The printer-type probe of a robot shown has answered.
  void listRobots() {
    answer("Check", "Version 2.9.9.7", "OK", "Single");
    if (app->robotShown) {
      ASSERT_TRUE(until([this] { return app->run().printerType() != 0; }));
    }
  }
  bool startedWith(const std::string& part) const {
    for (const auto& s : started)
      if (s.find(part) != std::string::npos) return true;
    return false;
  }
  // From the robot list to the label source choice.
  void reserve() {
    listRobots();
    answer("Check", kRobot, "OK", "Free");
    app->btnNextClick();
    answer("Reserve", kRobot, "OK", " ");
  }

  std::unique_ptr<FennicApp> app;
  std::vector<std::string> started;
  std::vector<std::string> boxes;
  std::function<void(bool)> answerNotice;  // the last question's answer
  int labelRequests = 0;
  int closes = 0;
};

}  // namespace ownertest
