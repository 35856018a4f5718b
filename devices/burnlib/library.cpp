// Start-up of the library, the library log, and device objects by drive.
#include <cstdio>
#include <fstream>
#include <mutex>

#include "devices/burnlib/burn.h"
#include "devices/burnlib/libburn_device.h"
#include "devices/burnlib/sim_device.h"
#include "devices/sim/world.h"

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

std::string simKernelName(std::size_t index) { return "CdRom" + std::to_string(index); }

DriveIdentity identifyDrive(char letter) {
  DriveIdentity id;
  auto world = sim::World::open();
  if (!world) return id;
  const auto writers = world->writers();
  for (std::size_t i = 0; i < writers.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(writers[i].letter)) ==
        std::toupper(static_cast<unsigned char>(letter))) {
      id.optical = true;
      id.kernelName = simKernelName(i);
      id.devicePath = "\\Device\\" + id.kernelName;
    }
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
  const auto writers = state_->world->writers();
  for (std::size_t i = 0; i < writers.size(); ++i) {
    if (simKernelName(i) == kernelName) {
      if (result) *result = Result::success();
      auto state = state_;
      return createSimDevice(*state_->world, writers[i], std::string(kernelName),
                             std::move(callback),
                             [state](std::string_view line) { state->log(line); });
    }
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
