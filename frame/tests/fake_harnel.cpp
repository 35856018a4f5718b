// A stand-in robots manager for the frame's tests: answers "--caller <c>
// --action Check" by publishing every robot of the simulated world in the
// robot tree and sending the caller the "Check" answer, then exits.
#include <string>
#include <vector>

#include "devices/sim/world.h"
#include "platform/core/text.h"
#include "platform/mailbox/mailbox.h"
#include "platform/mailbox/notify_message.h"
#include "platform/registry/registry.h"
#include "suite/programs.h"
#include "suite/registry_keys.h"

namespace {

// Runs once per start and keeps nothing in memory between starts: the registry tree is its only
// lasting output. The arguments choose whether there is work to do, the simulated world supplies
// the robots, and their keys are written before the answer is mailed. That order matters, because
// a caller that rescans the tree on "Check" must find the robots already there.
void publish(const sim::World& world) {
  for (const sim::RobotConfig& robot : world.robots()) {
    // The library number is padded to six digits, so 42 gives "20240101000042". The modulo holds
    // the id to that width, and libraries 1000000 apart would share a key.
    const std::string id = plat::format("20240101%06d", robot.library % 1000000);
    const auto key = plat::RegistryKey::create(plat::RegRoot::CurrentUser,
                                               std::string(suite::kRobotTreeKey) + "\\" + id);
    // A robot whose key cannot be created is left out, and the rest are still published.
    if (!key) continue;
    key->setString({}, robot.model);
    key->setString("Model", robot.model);
    key->setString("Style", std::string(sim::robotStyleText(robot.type)));
    key->setDword("Online", 1);
    key->setDword("Writers", static_cast<std::uint32_t>(robot.writers.size()));
    key->setDword("Printers", static_cast<std::uint32_t>(robot.printers.size()));
    for (std::size_t i = 0; i < robot.writers.size(); ++i) {
      const auto writer = key->createSubkey(plat::numbered("Writer", i + 1));
      writer->setString({}, robot.writers[i].driveName());
      writer->setDword("BluRay", 0);
      writer->setString("Status", "Empty");
    }
    for (std::size_t i = 0; i < robot.printers.size(); ++i) {
      const auto printer = key->createSubkey(plat::numbered("Printer", i + 1));
      printer->setString({}, robot.printers[i].name);
      printer->setString("Status", "Empty");
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string caller, action;
  // A flag in last place has no value and is not looked at. Taking the value with ++i keeps it
  // from being read as a flag itself.
  for (int i = 1; i + 1 < argc; ++i) {
    if (plat::equalsNoCase(argv[i], "--caller"))
      caller = argv[++i];
    else if (plat::equalsNoCase(argv[i], "--action"))
      action = argv[++i];
  }
  if (!plat::equalsNoCase(action, "Check") || caller.empty()) return 0;
  // Without a world nothing is published, yet the caller still gets its "OK" and then reads the
  // tree as it stands.
  if (const auto world = sim::World::open()) publish(*world);
  const plat::NotifyMessage answer = plat::makeNotify(
      "Autoloader", std::string("Version ") + suite::kHarnelVersion, "Check", "OK", "Single");
  plat::mailbox::send(caller, plat::COPYDATA_NOTIFY, plat::packNotify(answer));
  return 0;
}
