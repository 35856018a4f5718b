// What the device tests share: a simulated world with a writer E, files of a
// known pattern, and an image as the device layer reads it.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>

#include "devices/burnlib/burn.h"
#include "devices/burnlib/image/image.h"
#include "devices/sim/world.h"
#include "tests/support/sim_world.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

struct Fixture {
  std::optional<sim::World> world = testenv::freshWorld();
  std::unique_ptr<burn::Library> library;

  // Puts `medium` into writer E.
  void insert(const sim::Medium& medium) { testenv::putInWriter(*world, medium, 'E'); }
  std::unique_ptr<burn::Device> device(burn::EventCallback callback = {}) {
    burn::Result result;
    if (!library) library = burn::Library::start({}, &result);
    EXPECT_TRUE(library) << result.message();
    const auto id = burn::identifyDrive('e');
    EXPECT_TRUE(id.optical);
    auto device = library->createDevice(id.kernelName, std::move(callback), &result);
    EXPECT_TRUE(device) << result.message();
    return device;
  }
  sim::Medium medium() const {
    return *sim::readMedium(world->topDisc(sim::Place::writer('E'))->folder);
  }
  fs::path discFolder() const { return world->topDisc(sim::Place::writer('E'))->folder; }
};

inline fs::path makeFile(const std::string& name, std::size_t bytes) {
  const auto path = testenv::root() / name;
  std::ofstream out(path, std::ios::binary);
  for (std::size_t i = 0; i < bytes; ++i) out.put(static_cast<char>((i * 7 + i / 2048) & 0xFF));
  return path;
}

// The image of a small tree as the device layer reads it.
class TreeImage : public burn::ImageSource {
 public:
  explicit TreeImage(burn::image::Image& image) : image_(image) {}
  std::uint64_t size() const override { return image_.size(); }
  burn::Result read(char* buffer, std::size_t length, std::size_t& got) override {
    auto r = image_.read(buffer, length, &got);
    return r ? burn::Result() : burn::Result(burn::Status::ReadFailed, r.message());
  }
  burn::Result rewind() override {
    return image_.seekToBegin() ? burn::Result() : burn::Result(burn::Status::ReadFailed, "rewind");
  }

 private:
  burn::image::Image& image_;
};
