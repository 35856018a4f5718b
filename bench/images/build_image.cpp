// Builds an image of a folder with the burning library's image builder, for
// the image benchmark: build_image [--joliet] [--udf] [--dvd] SOURCE TARGET.
// Prints the image size, the build time and the peak resident memory.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "devices/burnlib/image/dvd_video.h"
#include "devices/burnlib/image/image.h"

using namespace burn::image;

int main(int argc, char** argv) {
  ImageOptions options;
  bool dvd = false;
  int i = 1;
  for (; i < argc && argv[i][0] == '-'; ++i) {
    if (!std::strcmp(argv[i], "--joliet"))
      options.joliet = true;
    else if (!std::strcmp(argv[i], "--udf"))
      options.udf = true;
    else if (!std::strcmp(argv[i], "--dvd"))
      dvd = true;
  }
  if (argc - i != 2) {
    std::fprintf(stderr, "usage: build_image [--joliet] [--udf] [--dvd] SOURCE TARGET\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  std::unique_ptr<Image> image;
  Result r;
  if (dvd) {
    DvdVideoParams params;
    params.source = argv[i];
    r = createDvdVideo(params, &image);
  } else {
    Tree tree;
    r = tree.addDirectoryContents(tree.root(), argv[i]);
    VolumeInfo volume;
    volume.label = u"Bench";
    if (r) r = Image::create(tree, volume, options, &image);
  }
  if (r) r = writeImageFile(*image, argv[i + 1]);
  if (!r) {
    std::fprintf(stderr, "build_image: %s\n", r.message().c_str());
    return 1;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("size %llu seconds %.3f peak_kb %ld\n",
              static_cast<unsigned long long>(image->size()), seconds, usage.ru_maxrss);
  return 0;
}
