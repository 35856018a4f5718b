// The data-to-image benchmark's program: compiles a tree as the
// data-to-image program does (UDF naming, an adding run on its worker
// thread) and writes its "Burn Data" job file from the compilation's entries
// as they stand, printing the time the job took (the copy of the entries and
// the file written).
//   nollis_job FOLDER JOB [ISO9660|ISO9660 JOLIET|UDF]
#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "frontends/data/adding_run.h"
#include "frontends/data/data_job.h"
#include "suite/job.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: nollis_job FOLDER JOB [ISO9660|ISO9660 JOLIET|UDF]\n");
    return 2;
  }
  namespace fs = std::filesystem;
  compilation::Compilation c;
  QStringList sources;
  for (const auto& entry : fs::directory_iterator(argv[1]))
    sources << QString::fromStdString(entry.path().string());
  compilation::AddingRun run(c, c.disc(), sources);
  QObject::connect(&run, &compilation::AddingRun::finished, qApp, &QCoreApplication::quit);
  run.start();
  QCoreApplication::exec();

  const auto start = std::chrono::steady_clock::now();
  jobfile::Job job;
  job.fileSystem = argc > 3 ? argv[3] : "ISO9660 JOLIET";
  job.label = "BENCH";
  job.data = compilation::dataEntries(c);
  std::string error;
  if (!jobfile::writeJob(argv[2], job, jobfile::JobKind::DataToImage, &error)) {
    std::fprintf(stderr, "nollis_job: %s\n", error.c_str());
    return 1;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("job of %zu entries written in %.3f s\n", job.data.size(), seconds);
  return 0;
}
