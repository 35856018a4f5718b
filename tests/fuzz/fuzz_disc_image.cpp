// Disc images: the ISO 9660, Joliet and UDF reader over any bytes, listing
// and reading every file as the simulated drives' views and the image check
// do (the extraction itself writes what the reads give).
#include "devices/burnlib/image/disc_reader.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace burn::image;
  const auto path = fuzzinput::asFile("disc.iso", fuzzinput::bytes(data, size));
  for (FileSystem kind : {FileSystem::Auto, FileSystem::Iso9660, FileSystem::Joliet}) {
    std::unique_ptr<DiscReader> reader;
    if (!DiscReader::open(path, kind, &reader)) continue;
    std::uint64_t total = 0;
    for (const DiscFile& f : reader->files()) {
      if (f.folder) continue;
      reader->readFile(f, [&](std::string_view piece) {
        total += piece.size();
        return Result::success();
      });
    }
    // The reader's promise: never more than the image itself.
    if (total > size) __builtin_trap();
  }
  return 0;
}
