// The simulated backend of the device layer: one writer of the simulated
// world. What is written goes into the disc's folder (one file per track) and
// its facts (medium.ini); the drive refuses what a real drive refuses.
#pragma once

#include <memory>
#include <string>

#include "devices/burnlib/burn.h"
#include "devices/sim/world.h"

namespace burn {

std::unique_ptr<Device> createSimDevice(const sim::World& world, const sim::WriterConfig& writer,
                                        std::string kernelName, EventCallback callback,
                                        std::function<void(std::string_view)> log);

}  // namespace burn
