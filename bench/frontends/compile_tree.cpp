// The compilation benchmark's program: makes the benchmark's source tree, or
// adds a tree to a compilation the way the data-disc program does (an adding
// run on its worker thread, the image size measured at its end) and prints
// the time it took.
//   compile_tree make FOLDER          1,000 folders of 100 files and one flat
//                                     folder of 20,000 files, small contents
//   compile_tree add FOLDER [iso|joliet|udf]
#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/common/peak_memory.h"
#include "frontends/data/adding_run.h"

namespace {

namespace fs = std::filesystem;

int makeTree(const fs::path& top) {
  for (int d = 0; d < 1000; ++d) {
    const fs::path folder = top / "tree" / ("folder_" + std::to_string(d));
    fs::create_directories(folder);
    for (int f = 0; f < 100; ++f) {
      std::ofstream(folder / ("file_" + std::to_string(f) + ".dat"))
          << std::string(static_cast<std::size_t>((d * 100 + f) % 5000 + 1), 'x');
    }
  }
  const fs::path flat = top / "flat";
  fs::create_directories(flat);
  for (int f = 0; f < 20000; ++f) {
    std::ofstream(flat / ("flat_file_number_" + std::to_string(f) + ".txt"))
        << std::string(static_cast<std::size_t>(f % 3000 + 1), 'y');
  }
  return 0;
}

int addTree(const fs::path& top, const std::string& fileSystem) {
  using compilation::FileSystem;
  compilation::Compilation c;
  c.setFileSystem(fileSystem == "iso"   ? FileSystem::Iso9660
                  : fileSystem == "udf" ? FileSystem::Udf
                                        : FileSystem::Joliet);
  QStringList sources;
  for (const auto& entry : fs::directory_iterator(top)) {
    sources << QString::fromStdString(entry.path().string());
  }
  const auto start = std::chrono::steady_clock::now();
  compilation::AddingRun run(c, c.disc(), sources);
  QObject::connect(&run, &compilation::AddingRun::finished, qApp, &QCoreApplication::quit);
  run.start();
  QCoreApplication::exec();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf(
      "%.3f s, %llu files, %llu folders, %zu refused, data %llu sectors, image %llu sectors\n",
      seconds, static_cast<unsigned long long>(run.summary().filesAdded),
      static_cast<unsigned long long>(run.summary().foldersAdded), run.summary().refused.size(),
      static_cast<unsigned long long>(c.discTotals().sectors),
      static_cast<unsigned long long>(c.imageSectors().value_or(0)));
  bench::printPeakMemory();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc >= 3 && std::string(argv[1]) == "make") return makeTree(argv[2]);
  if (argc >= 3 && std::string(argv[1]) == "add")
    return addTree(argv[2], argc > 3 ? argv[3] : "joliet");
  std::fprintf(stderr, "usage: compile_tree make FOLDER | add FOLDER [iso|joliet|udf]\n");
  return 2;
}
