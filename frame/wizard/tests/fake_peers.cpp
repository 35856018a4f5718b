// The wizard's fake peers; see fake_peers.h.
#include "frame/wizard/tests/fake_peers.h"

#include <QElapsedTimer>
#include <QTimer>
#include <thread>

#include "platform/core/text.h"
#include "platform/mailbox/notify_message.h"
#include "platform/registry/registry.h"
#include "suite/registry_keys.h"
#include "tests/support/event_pump.h"

namespace frontendtest {

// Returns the running widget application if there is one, so tests and helpers can call this as
// often as they like.
QApplication& widgetApp() {
  if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
  // QApplication keeps a reference to argc and uses argv for its whole life, so these must be
  // static.
  static int argc = 1;
  static char name[] = "frontend-test";
  static char* argv[] = {name, nullptr};
  // Kept to the end of the process and never destroyed: destroyed among the
  // process's static objects, it would outlive parts of the toolkit it uses.
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// Writes the tree a wizard reads its robots from. The default values of the tree key and of the
// maker key hold the fake program paths, the same ones FakePeers::starter compares with.
void publishRobot(const std::string& style) {
  using plat::RegistryKey;
  using plat::RegRoot;
  auto tree = RegistryKey::create(RegRoot::CurrentUser, suite::kRobotTreeKey);
  tree->setString({}, kFakeHarnel);
  auto robot = tree->createSubkey(kRobotId);
  robot->setString({}, "Sim Robot");
  robot->setString("Model", "TG-71A");
  robot->setString("Style", style);
  robot->setDword("Online", 1);
  robot->setDword("Writers", 2);
  robot->setDword("Printers", 1);
  // Numbers the writer subkeys, 1 for "E:" and 2 for "F:", in step with the "Writers" count of 2
  // above.
  int n = 1;
  for (const char* drive : {"E:", "F:"}) {
    auto writer = robot->createSubkey(plat::numbered("Writer", n++));
    writer->setString({}, drive);
    writer->setDword("BluRay", 0);
  }
  robot->createSubkey("Printer1")->setString({}, "Sim Printer");
  RegistryKey::create(RegRoot::CurrentUser, suite::makerSubkey(suite::toolkeys::kKestrin))
      ->setString({}, kFakeKestrin);
}

void pump(int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // The short sleep keeps the wait from using a whole processor core.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

bool settle() { return testenv::pumpUntilIdle(); }

bool pumpUntil(const std::function<bool()>& done, int ms) {
  QElapsedTimer clock;
  clock.start();
  // The condition is tested before the clock, so one that already holds succeeds without handling
  // a single event.
  while (!done()) {
    if (clock.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Steps one argument at a time, not pair by pair, and the first match wins. The option's case does
// not matter. An option standing last has no value and gives "".
std::string argument(const plat::ProgramStart& start, const std::string& option) {
  for (std::size_t i = 0; i + 1 < start.args.size(); ++i)
    if (plat::equalsNoCase(start.args[i], option)) return start.args[i + 1];
  return {};
}

// Program and value must match exactly. As a missing option reads as "", an empty value also
// counts the starts without that option.
int FakePeers::count(const std::string& program, const std::string& option,
                     const std::string& value) const {
  int n = 0;
  for (const auto& start : starts)
    if (start.program == program && argument(start, option) == value) ++n;
  return n;
}

void FakePeers::post(const plat::NotifyMessage& record) {
  const QByteArray bytes = QByteArray::fromStdString(plat::packNotify(record));
  // Delivered from the event loop rather than at once: a start is answered only after the starter
  // has returned, as an answer from another program would be. The bytes are copied into the call,
  // so the record may be gone by then.
  QTimer::singleShot(0, &owner_,
                     [this, bytes] { owner_.frame().router.handle(plat::COPYDATA_NOTIFY, bytes); });
}

// The returned function refers to this object, which must outlive its use. It reads the flags and
// answers at each start, so a test can change them between two starts.
plat::ProgramStarter FakePeers::starter() {
  return [this](const plat::ProgramStart& start, std::function<void(int)> onExit) {
    starts.push_back(start);
    plat::StartResult result;
    if (start.program == kFakeHarnel) {
      result.started = harnelStarts;
      if (!harnelStarts) result.error = "no such program";
      const std::string action = argument(start, "--action");
      if (harnelStarts && harnelAnswers && action == "Check") {
        const std::string target = argument(start, "--target");
        // Without a target the list is being checked, and the answer carries a version in the
        // robot's place; with one, the robot's state is checkAnswer.
        post(target.empty()
                 ? plat::makeNotify("Autoloader", "Version 2.9.9.7", "Check", "OK", "Single")
                 : plat::makeNotify("Autoloader", target, "Check", "OK", checkAnswer));
      }
      // Depends on reserveResult alone: turning harnelAnswers off silences "Check" but not
      // "Reserve".
      if (harnelStarts && action == "Reserve" && !reserveResult.empty())
        post(plat::makeNotify("Autoloader", argument(start, "--target"), "Reserve", reserveResult,
                              reserveInfo));
    } else if (start.program == kFakeKestrin) {
      // This start succeeds even when the test has set no onKestrin.
      result.started = true;
      if (onKestrin) onKestrin(start, onExit);
    } else if (onTool) {
      result = onTool(start, onExit);
    } else {
      result.error = "not a program of this test";
    }
    return result;
  };
}

}  // namespace frontendtest
