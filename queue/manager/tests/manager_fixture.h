// The queue manager's owner in-process, for its tests: a robot in the robot
// tree, job files in its queue folder, the records the robots manager sends,
// and a started manager whose program starts are recorded, never run.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/text.h"
#include "platform/mailbox/mailbox.h"
#include "platform/registry/registry.h"
#include "queue/engine/tests/settle.h"
#include "queue/manager/queue_manager.h"
#include "queue/model/job_state_file.h"
#include "suite/jobfile.h"
#include "suite/registry_keys.h"
#include "tests/support/test_env.h"

namespace managertest {

namespace fs = std::filesystem;
using namespace kestrin;

inline const std::string kRobot = "20240101000001";

// The robots manager the robot tree names: no program exists there.
inline const std::string kNoRobotsManager = "no-robots-manager";

// A robot in the robot tree, listed online by the next scan, with writers
// ("E:", ...). The tree names no robots manager that exists: the frame's own
// "Check" starts nothing.
inline void addRobot(const std::string& id, const std::string& name,
                     const std::vector<std::string>& writers = {"E:"},
                     const std::string& model = "Ambrel 2") {
  auto tree = plat::RegistryKey::create(plat::RegRoot::CurrentUser, suite::kRobotTreeKey);
  ASSERT_TRUE(tree);
  tree->setString({}, (testenv::root() / kNoRobotsManager).string());
  auto robot = tree->createSubkey(id);
  ASSERT_TRUE(robot);
  robot->setString({}, name);
  robot->setString("Model", model);
  robot->setString("Style", "Writer only");
  robot->setDword("Online", 1);
  robot->setDword("Writers", static_cast<std::uint32_t>(writers.size()));
  for (std::size_t i = 0; i < writers.size(); ++i)
    robot->createSubkey("Writer" + std::to_string(i + 1))->setString({}, writers[i]);
}

inline void addOnlineRobot() { addRobot(kRobot, "Robot One"); }

inline fs::path writeJob(const std::string& name) {
  const fs::path path = QueueFolder::ensure(kRobot) / name;
  EXPECT_TRUE(jobfile::save(path, {{"JOBTYPE", "Burn Data"},
                                   {"JOBTITLE", name},
                                   {"COPIES", "1"},
                                   {"DISC", "CD"},
                                   {"DATA", "/a<" + path.string()}}));
  return path;
}

// A job of a type no burner takes.
inline fs::path writeUnknownTypeJob() {
  const fs::path path = QueueFolder::ensure(kRobot) / "hologram.ovj";
  EXPECT_TRUE(jobfile::save(
      path, {{"JOBTYPE", "Burn Hologram"}, {"JOBTITLE", "hologram"}, {"COPIES", "1"}}));
  return path;
}

inline plat::NotifyMessage checkAnswer() {
  return plat::makeNotify("Autoloader", "Version 2.9.9.7", "Check", "OK", "Single");
}

class QueueManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { testenv::qtApp(); }

  // A started manager whose program starts are recorded, never run. The
  // worker tools are installed, as the installation run leaves them (the
  // test binary has none beside it).
  void start(std::vector<std::string> args = {}) {
    namespace keys = suite::toolkeys;
    for (const auto& [key, tool] : {std::pair{keys::kTestrel, "Testrel"},
                                    {keys::kTrimbel, "Trimbel"},
                                    {keys::kCorvath, "Corvath"},
                                    {keys::kEraser, "Eraser"},
                                    {keys::kLumerra, "Lumerra"},
                                    {keys::kSundral, "Sundral"}})
      plat::RegistryKey::create(plat::RegRoot::CurrentUser, suite::makerSubkey(key))
          ->setString({}, testenv::program(tool).string());
    manager = std::make_unique<QueueManager>(*suite::findApp("Kestrin"), std::move(args));
    // Worker programs are recorded the same way; they never end by
    // themselves. A robots manager start ends at once, as one that finds no
    // robots manager to become (none ever answers here).
    manager->startProgram = [this](const plat::ProgramStart& start,
                                   std::function<void(int)> exited) {
      started.push_back(start.program.filename().string() + " " +
                        plat::joinCommandLine(start.args));
      if (exited && start.program.filename() == kNoRobotsManager) exited(0);
      plat::StartResult result;
      result.started = true;
      return result;
    };
    QObject::connect(manager.get(), &QueueManager::viewRequested,
                     [this](ViewRequest r) { views.push_back(r); });
    QObject::connect(manager.get(), &QueueManager::robotSelected,
                     [this](const QString& id) { selected.push_back(id.toStdString()); });
    QObject::connect(manager.get(), &QueueManager::closed, [this] { ++closes; });
    auto claim = plat::mailbox::claim(suite::kQueueManagerCaption);
    ASSERT_TRUE(claim);
    manager->start(std::move(*claim));
  }
  // A record as the mailbox hands it over.
  void receive(const plat::NotifyMessage& record) {
    manager->frame().router.handle(plat::COPYDATA_NOTIFY,
                                   QByteArray::fromStdString(plat::packNotify(record)),
                                   /*fromRobotsManager=*/true);
  }
  // The user-log lines from now on.
  const std::vector<std::string>& collectUserLog() {
    QObject::connect(manager.get(), &QueueManager::userLogLine,
                     [this](const QString& line) { userLog.push_back(line.toStdString()); });
    return userLog;
  }
  bool logged(const std::string& part) const {
    return std::any_of(userLog.begin(), userLog.end(), [&](const std::string& line) {
      return line.find(part) != std::string::npos;
    });
  }
  bool startedWith(const std::string& part) const {
    for (const auto& s : started)
      if (s.find(part) != std::string::npos) return true;
    return false;
  }

  std::unique_ptr<QueueManager> manager;
  std::vector<std::string> started;
  std::vector<std::string> userLog;
  std::vector<ViewRequest> views;
  std::vector<std::string> selected;
  int closes = 0;
};

}  // namespace managertest
