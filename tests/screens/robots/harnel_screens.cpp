// Screenshots of the robots manager's windows and of the robot service
// window, taken offscreen on a private simulated world with a few callers at
// work, so a person can see them as a user would: harnel-window.png,
// harnel-about.png, harnel-tray-menu.png and kelmset.png in the folder given
// (the current folder by default; screen_look.h: the dark palette and the
// scale factor).
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "devices/robotlib/service_status.h"
#include "devices/sim/world.h"
#include "platform/core/process.h"
#include "platform/mailbox/receiver.h"
#include "platform/registry/registry.h"
#include "robots/harnel/frm_about.h"
#include "robots/harnel/frm_main.h"
#include "robots/harnel/harnel_app.h"
#include "robots/kelmset/frm_main.h"
#include "suite/programs.h"
#include "suite/registry_keys.h"
#include "tests/screens/screen_look.h"
#include "tests/support/isolated_folders.h"

namespace {

using namespace std::chrono_literals;

// Runs the event loop until `done` holds, at most `limit`.
bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

void runFor(std::chrono::milliseconds time) {
  runUntil([] { return false; }, time);
}

std::string robotReport() {
  auto key = plat::RegistryKey::open(plat::RegRoot::CurrentUser, suite::kRobotTreeKey);
  return key ? key->getString("Robot Report").value_or("") : "";
}

bool save(QWidget* widget, const QDir& folder, const char* name) {
  const QString path = folder.filePath(QString::fromLatin1(name));
  const bool saved = widget->grab().save(path);
  std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(path));
  return saved;
}

// A caller program's mailbox: it takes the answers and does nothing more.
std::unique_ptr<plat::mailbox::Receiver> callerMailbox(const std::string& caption) {
  auto claim = plat::mailbox::claim(caption);
  return claim ? std::make_unique<plat::mailbox::Receiver>(std::move(*claim)) : nullptr;
}

void handIn(const std::vector<std::string>& args) {
  plat::mailbox::send(suite::kRobotManagerCaption, 0, plat::joinCommandLine(args) + '\0');
}

}  // namespace

int main(int argc, char** argv) {
  const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
  const testenv::IsolatedFolders folders;
  if (folders.root().empty()) return 2;
  QApplication application(argc, argv);
  screens::useScreensLook();

  auto world = [] {
    sim::World::create(sim::worldFolder(), sim::defaultRobots(), true);
    return sim::World::open();
  }();
  if (!world) return 2;
  world->addDiscs(sim::Place::inputBin(1, 1), 25, [] { return sim::Medium::blankDisc(2); });

  auto claim = plat::mailbox::claim(suite::kRobotManagerCaption);
  if (!claim) return 2;
  robots::HarnelApp harnel(std::move(*claim), {});
  TfrmMain form(harnel);
  harnel.start();
  if (!runUntil([] { return robotReport() == "Ready"; }, 30s)) return 1;

  // Two callers at work: the queue manager owns the robot and loads a disc,
  // a front end checks it; the printer has a print under way.
  const auto spooler = callerMailbox("ZR_Spooler:");
  const auto pellara = callerMailbox("OrvanePro3:Pellara1");
  const auto ids =
      plat::RegistryKey::open(plat::RegRoot::CurrentUser, suite::kRobotTreeKey)->subkeyNames();
  if (ids.empty()) return 1;
  handIn({"--caller", "ZR_Spooler:", "--action", "Reserve", "--target", ids[0]});
  handIn({"--caller", "ZR_Spooler:", "--action", "load", "--target", "E:"});
  handIn({"--caller", "OrvanePro3:Pellara1", "--action", "Check", "--target", ids[0]});
  if (auto printer =
          plat::RegistryKey::open(plat::RegRoot::CurrentUser, std::string(suite::kRobotTreeKey) +
                                                                  "\\" + ids[0] + "\\Printer1")) {
    printer->setDword("Process", 1);
  }
  runFor(1500ms);

  form.show();
  runFor(300ms);
  bool all = save(&form, out, "harnel-window.png");
  form.about()->show();
  runFor(300ms);
  all = save(form.about(), out, "harnel-about.png") && all;
  QMenu* menu = form.trayMenu();
  menu->adjustSize();
  all = save(menu, out, "harnel-tray-menu.png") && all;

  robotlib::writeServiceStatus(world->folder(), "Velmora DiscRobot 3000 (simulated)", "CLIP-UP",
                               "ZR_CMD_PROCESSING");
  TFormMain kelmset("Calibrate");
  kelmset.FormCreate();
  kelmset.show();
  runUntil([&] { return !kelmset.Label2->text().isEmpty(); }, 10s);
  runFor(200ms);
  all = save(&kelmset, out, "kelmset.png") && all;
  return all ? 0 : 1;
}
