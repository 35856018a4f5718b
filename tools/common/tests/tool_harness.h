// Test harness for the worker tools: a test mailbox that collects what a tool
// sends while the tool runs as a process, and a simulated world to run it on.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QObject>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "devices/sim/world.h"
#include "platform/mailbox/mailbox.h"
#include "platform/mailbox/notify_message.h"
#include "tests/support/test_env.h"

namespace toolharness {

struct Received {
  std::uint32_t kind = 0;
  std::string bytes;
  plat::NotifyMessage record() const { return plat::unpackNotifyBounded(bytes); }
};

// Runs `program` with `args` while a mailbox named `caption` collects what it
// sends; returns every message in arrival order.
inline std::vector<Received> runTool(const std::string& program,
                                     const std::vector<std::string>& args,
                                     const std::string& caption = "TestCaller:1") {
  static int argc = 1;
  static char name[] = "tooltest";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app = QCoreApplication::instance() ? QCoreApplication::instance()
                                                              : new QCoreApplication(argc, argv);
  (void)app;
  std::vector<Received> got;
  auto claim = plat::mailbox::claim(caption);
  if (!claim) return got;
  plat::mailbox::Receiver receiver(std::move(*claim));
  QObject::connect(&receiver, &plat::mailbox::Receiver::received,
                   [&](quint32 kind, QByteArray bytes) {
                     got.push_back({kind, bytes.toStdString()});
                   });
  std::atomic<bool> done = false;
  testenv::RunResult result;
  std::thread runner([&] {
    result = testenv::run(testenv::program(program), args, std::chrono::seconds(120));
    done = true;
  });
  while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  runner.join();
  // Messages acknowledged before the tool ended are already queued.
  for (int i = 0; i < 20 && receiver.pending() > 0; ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  QCoreApplication::processEvents();
  EXPECT_FALSE(result.timedOut) << program;
  EXPECT_EQ(result.exitCode, 0) << result.err;
  return got;
}

// A fresh default world (writers E: and F:) with `medium` in writer E
// (no disc when `medium` is null).
inline sim::World worldWith(const sim::Medium* medium) {
  std::string error;
  EXPECT_TRUE(sim::World::create(sim::worldFolder(), sim::defaultRobots(), true, &error)) << error;
  auto world = *sim::World::open(&error);
  if (medium) {
    const auto bin = sim::Place::inputBin(1, 1);
    EXPECT_TRUE(world.addDisc(bin, *medium));
    EXPECT_EQ(world.move(bin, sim::Place::writer('E')), sim::MoveResult::Ok);
  }
  return world;
}

}  // namespace toolharness
