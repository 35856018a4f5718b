// Start-up of the library, the library log, and device objects by drive.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>

#include "devices/burnlib/burn.h"
#include "devices/burnlib/libburn_device.h"
#include "devices/burnlib/libburn_runtime.h"
#include "devices/burnlib/sim_device.h"
#include "devices/drives/drives.h"
#include "devices/sim/world.h"
#include "platform/core/text.h"

namespace burn {

struct Library::State {
  std::filesystem::path logFile;
  std::optional<sim::World> world;          // none on a machine without a simulated world
  std::shared_ptr<LibburnRuntime> libburn;  // started with the first real drive
  std::mutex mutex;
  // One line per write on a file opened for appending, so lines of several
  // threads or programs sharing a log never mix.
  void log(std::string_view line) {
    if (logFile.empty()) return;
    std::string whole(line);
    whole.push_back('\n');
    const int fd = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    [[maybe_unused]] const ssize_t n = ::write(fd, whole.data(), whole.size());
    ::close(fd);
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
    id.fileDrive = k.drive.fileDrive();
    id.readyOnArrival = id.fileDrive || k.drive.simulated();
  }
  return id;
}

std::unique_ptr<Library> Library::start(const std::filesystem::path& logFile, Result* result) {
  auto state = std::make_shared<State>();
  state->logFile = logFile;
  // Without a simulated world the library serves real drives alone.
  state->world = sim::World::open();
  if (state->world) {
    if (auto fault = state->world->fault(sim::faults::kBurnLibraryStart); fault && *fault != "0") {
      if (result) *result = Result(Status::Failed, "the burning library failed to start");
      return nullptr;
    }
  }
  std::unique_ptr<Library> library(new Library());
  library->state_ = std::move(state);
  library->log(library->state_->world ? "library started"
                                      : "library started without a simulated world");
  if (result) *result = Result::success();
  return library;
}

Library::~Library() { log("library shut down"); }

void Library::log(std::string_view line) { state_->log(line); }

std::unique_ptr<Device> Library::createDevice(std::string_view kernelName, EventCallback callback,
                                              Result* result) {
  for (const KernelDrive& k : kernelDrives()) {
    if (k.kernelName != kernelName) continue;
    if (!k.drive.simulated())
      return openDrive(k.drive.device, k.drive.letter, std::move(callback), result);
    const sim::WriterConfig* writer =
        state_->world ? state_->world->drive(k.drive.letter) : nullptr;
    if (!writer) break;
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
  // libburn stays started for the library's life once a real drive was
  // opened: the probe and the burn of one run open the drive in turn.
  {
    std::lock_guard lock(state_->mutex);
    if (!state_->libburn) state_->libburn = LibburnRuntime::acquire();
  }
  auto state = state_;
  return openLibburnDrive(
      devicePath, letter, std::move(callback), [state](std::string_view line) { state->log(line); },
      result);
}

}  // namespace burn
