// DVD-Video: the IFO files of a VIDEO_TS folder, read to place its files on
// the disc. The input is split into VIDEO_TS.IFO and VTS_01_0.IFO.
#include "devices/burnlib/image/dvd_ifo.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = fuzzinput::bytes(data, size);
  const std::string_view manager = bytes.substr(0, size / 2), set = bytes.substr(size / 2);
  std::map<std::string, burn::image::VideoTsFile> files;
  files["VIDEO_TS.IFO"] = {fuzzinput::asFile("VIDEO_TS.IFO", manager), manager.size()};
  files["VIDEO_TS.BUP"] = {fuzzinput::asFile("VIDEO_TS.BUP", manager), manager.size()};
  files["VTS_01_0.IFO"] = {fuzzinput::asFile("VTS_01_0.IFO", set), set.size()};
  files["VTS_01_0.BUP"] = {fuzzinput::asFile("VTS_01_0.BUP", set), set.size()};
  files["VTS_01_1.VOB"] = {{}, 2048 * 64};
  std::map<std::string, std::uint32_t> sectors;
  burn::image::placeVideoTsFiles(files, &sectors);
  return 0;
}
