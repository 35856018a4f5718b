// HarnelApp in this process on the default simulated world: its own
// arguments are its first command, commands handed in through its mailbox
// are answered, a robot unplugged goes offline through the robot library's
// notices, "shutdown" ends it; and the window side: the trace's length, the
// tray's double click, the "UI" token.
#include "robots/harnel/harnel_app.h"

#include "robots/tests/in_process.h"

namespace harneltest {
namespace {

using HarnelAppTest = InProcessHarnel;

TEST_F(HarnelAppTest, RunsItsOwnArgumentsTakesHandedInCommandsAndEndsOnShutdown) {
  Caller a("Caller A");
  startApp({"--caller", "Caller A", "--action", "Check"});
  auto& app = app_;
  auto answer = a.next();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->action, "Check");
  EXPECT_EQ(answer->device, "Version 2.9.9.7");
  EXPECT_FALSE(app->showWindow());

  ASSERT_TRUE(pumpUntil([] { return robotReport() == "Ready"; }));
  const std::string id = robotIds().at(0);
  // As a second start hands a command over.
  const auto handIn = [](const std::string& text) {
    return plat::mailbox::send(suite::kRobotManagerCaption, 0, text + '\0');
  };
  ASSERT_EQ(handIn("--caller \"Caller A\" --action Reserve --target " + id),
            plat::mailbox::SendResult::Delivered);
  answer = a.next();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->action + " " + answer->result, "Reserve OK");
  ASSERT_EQ(app->engine().callers(), std::vector<std::string>{"Caller A"});
  const auto rows = app->engine().robotRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].owner, "Caller A");
  EXPECT_FALSE(app->trace().isEmpty());

  // The robot library tells of a robot unplugged and plugged in again.
  ASSERT_TRUE(world_->setFault("Unplugged.1", "1"));
  EXPECT_TRUE(pumpUntil([&] { return robotKey()->getDword("Online") == 0u; }));
  ASSERT_TRUE(world_->clearFault("Unplugged.1"));
  EXPECT_TRUE(pumpUntil([&] { return robotKey()->getDword("Online") == 1u; }));

  ASSERT_EQ(handIn("--action shutdown"), plat::mailbox::SendResult::Delivered);
  EXPECT_TRUE(pumpUntil([&] { return finished_; }));
  EXPECT_EQ(robotKey()->getDword("Online"), 0u);
}

TEST_F(HarnelAppTest, TheWindowSide) {
  makeApp({"UI"});
  auto& app = app_;
  EXPECT_TRUE(app->showWindow());

  // Past 110 lines the trace keeps its first line and the ten newest.
  for (int i = 0; i < 111; ++i) emit app->engine().traceLine(QString::number(i));
  QStringList expected{"0"};
  for (int i = 101; i < 111; ++i) expected << QString::number(i);
  EXPECT_EQ(app->trace(), expected);

  // Two tray clicks 400 ms apart open the about box; 600 ms apart they do not.
  int about = 0;
  QObject::connect(app.get(), &robots::HarnelApp::aboutRequested, [&] { ++about; });
  const auto t0 = robots::HarnelApp::Clock::now();
  app->trayClicked(t0);
  app->trayClicked(t0 + 400ms);
  EXPECT_EQ(about, 1);
  app->trayClicked(t0 + 2000ms);
  app->trayClicked(t0 + 2600ms);
  EXPECT_EQ(about, 1);
}

}  // namespace
}  // namespace harneltest
