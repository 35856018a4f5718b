// Start-up of the library, the library log, and device objects by drive.
#include <cstdio>
#include <fstream>
#include <mutex>

#include "devices/burnlib/burn.h"
#include "devices/burnlib/libburn_device.h"
#include "devices/burnlib/sim_device.h"
#include "devices/drives/drives.h"
#include "devices/sim/world.h"
#include "platform/core/text.h"

namespace burn {

struct Library::State {
  std::mutex mutex;
  std::filesystem::path logFile;
  std::optional<sim::World> world;
  void log(std::string_view line) {
    if (logFile.empty()) return;
    std::lock_guard lock(mutex);
    std::ofstream out(logFile, std::ios::binary | std::ios::app);
    out << line << '\n';
  }
};

const char* statusText(Status status) {
  switch (status) {
    case Status::Ok:
      return "ok";
    case Status::NotStarted:
      return "library not started";
    case Status::NoDevice:
      return "no such drive";
    case Status::NoDisc:
      return "no disc";
    case Status::NotBlank:
      return "disc not blank";
    case Status::TooSmall:
      return "disc too small";
    case Status::WrongKind:
      return "wrong kind of disc";
    case Status::NotRewritable:
      return "disc not rewritable";
    case Status::ReadFailed:
      return "read failed";
    case Status::WriteFailed:
      return "write failed";
    case Status::VerifyFailed:
      return "verify failed";
    case Status::Failed:
      return "failed";
  }
  return "failed";
}

std::int64_t msfToLba(int minute, int second, int frame) {
  return (static_cast<std::int64_t>(minute) * 60 + second) * 75 + frame - 150;
}

namespace {

// An optical drive of the drive map with its kernel name: "CdRom<n>", n its
// place among the map's optical drives in letter order.
struct KernelDrive {
  drives::DriveInfo drive;
  std::string kernelName;
};

std::vector<KernelDrive> kernelDrives() {
  std::vector<KernelDrive> out;
  const drives::DriveMap map = drives::DriveMap::load();
  for (const drives::DriveInfo& drive : map.drives()) {
    if (drive.kind == drives::DriveKind::Optical)
      out.push_back({drive, "CdRom" + std::to_string(out.size())});
  }
  return out;
}

}  // namespace

DriveIdentity identifyDrive(char letter) {
  DriveIdentity id;
  const char wanted = plat::upperAscii(letter);
  for (const KernelDrive& k : kernelDrives()) {
    if (k.drive.letter != wanted) continue;
    id.optical = true;
    id.kernelName = k.kernelName;
    id.devicePath = "\\Device\\" + k.kernelName;
  }
  return id;
}

std::unique_ptr<Library> Library::start(const std::filesystem::path& logFile, Result* result) {
  auto state = std::make_shared<State>();
  state->logFile = logFile;
  std::string error;
  state->world = sim::World::open(&error);
  if (!state->world) {
    if (result) *result = Result(Status::Failed, error);
    return nullptr;
  }
  if (auto fault = state->world->fault(sim::faults::kBurnLibraryStart); fault && *fault != "0") {
    if (result) *result = Result(Status::Failed, "the burning library failed to start");
    return nullptr;
  }
  std::unique_ptr<Library> library(new Library());
  library->state_ = std::move(state);
  library->log("library started");
  if (result) *result = Result::success();
  return library;
}

Library::~Library() { log("library shut down"); }

void Library::log(std::string_view line) { state_->log(line); }

std::unique_ptr<Device> Library::createDevice(std::string_view kernelName, EventCallback callback,
                                              Result* result) {
  for (const KernelDrive& k : kernelDrives()) {
    if (k.kernelName != kernelName) continue;
    const sim::WriterConfig* writer =
        k.drive.simulated() ? state_->world->writer(k.drive.letter) : nullptr;
    if (!writer) break;  // a real drive: no backend for it here
    if (result) *result = Result::success();
    auto state = state_;
    return createSimDevice(*state_->world, *writer, std::string(kernelName), std::move(callback),
                           [state](std::string_view line) { state->log(line); });
  }
  if (result) *result = Result(Status::NoDevice, "no drive " + std::string(kernelName));
  return nullptr;
}

std::unique_ptr<Device> Library::openDrive(const std::string& devicePath, char letter,
                                           EventCallback callback, Result* result) {
  auto state = state_;
  return openLibburnDrive(
      devicePath, letter, std::move(callback), [state](std::string_view line) { state->log(line); },
      result);
}

}  // namespace burn
