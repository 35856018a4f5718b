// A generated source tree for image tests: folders nested eight deep, long
// and non-ASCII names, an empty file, a file of several MB and names that
// clash once mapped; and helpers to compare extracted trees with sources.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "devices/burnlib/image/image.h"
#include "platform/core/text.h"
#include "tests/support/test_env.h"

namespace imagetest {

namespace fs = std::filesystem;

// The running test's own folder, emptied, so a repeated run starts clean.
inline fs::path freshTestFolder() {
  const fs::path dir =
      testenv::root() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

inline void writeFile(const fs::path& p, const std::string& content) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << content;
}

inline std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void makeFixtureTree(const fs::path& root) {
  fs::path deep = root;
  for (int i = 1; i <= 8; ++i) deep /= "level" + std::to_string(i);
  writeFile(deep / "deep.txt", "at the bottom\n");
  writeFile(root / "empty.dat", "");
  std::mt19937 rng(7);
  std::string big(3 * 1024 * 1024 + 123, '\0');
  for (char& c : big) c = static_cast<char>(rng());
  writeFile(root / "big.bin", big);
  writeFile(root / "a very long file name that goes well beyond the sixty four units of joliet.txt",
            "long\n");
  writeFile(
      root / fs::path(std::string("Ordner é")) / fs::path(std::string("Überraschung ñ 日本語.txt")),
      "umlaut\n");
  writeFile(root / "clash-a.txt", "dash\n");
  writeFile(root / "clash_a.txt", "underscore\n");
  writeFile(root / "Readme", "mixed\n");
  writeFile(root / "README", "upper\n");
}

// A Joliet image of the files in `src`, with the volume label `label`.
inline std::unique_ptr<burn::image::Image> jolietImage(const fs::path& src, std::u16string label) {
  burn::image::Tree tree;
  EXPECT_TRUE(tree.addDirectoryContents(tree.root(), src).ok());
  burn::image::VolumeInfo volume;
  volume.label = std::move(label);
  burn::image::ImageOptions options;
  options.joliet = true;
  options.listEntries = true;  // what a reader should show: expectedListing
  std::unique_ptr<burn::image::Image> image;
  EXPECT_TRUE(burn::image::Image::create(tree, volume, options, &image).ok());
  return image;
}

// Relative path (UTF-8) -> contents, "/" for a folder.
using Listing = std::map<std::string, std::string>;

inline Listing listFolder(const fs::path& root) {
  Listing out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string rel = fs::relative(it->path(), root).string();
    out[rel] = it->is_directory() ? "/" : readAll(it->path());
  }
  return out;
}

// What xorriso extracts from an image (or a pseudo-drive's file) into the
// folder `into`, read with an explicit UTF-8 character set whatever the
// machine's locale.
inline Listing xorrisoListing(const fs::path& image, const fs::path& into) {
  fs::create_directories(into);
  const auto run = testenv::run(
      "/usr/bin/env", {"LC_ALL=C.UTF-8", "/usr/bin/xorriso", "-local_charset", "UTF-8", "-osirrox",
                       "on", "-indev", image.string(), "-extract", "/", into.string()});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  return listFolder(into);
}

enum class Names { Iso, Joliet, Udf };

// What a reader of the image should show, by the names of one file system.
inline Listing expectedListing(const burn::image::Image& image, Names names) {
  Listing out;
  for (const auto& e : image.entries()) {
    std::string path = names == Names::Iso      ? e.isoPath
                       : names == Names::Joliet ? plat::utf16ToUtf8(e.jolietPath)
                                                : plat::utf16ToUtf8(e.udfPath);
    out[path.substr(1)] = e.folder ? "/" : readAll(e.source);
  }
  return out;
}

}  // namespace imagetest
