// A CUPS scheduler of the test's own: cupsd with its own configuration in a
// temporary folder, listening on a local socket that CUPS_SERVER names, with
// file-backed queues whose "driver" is a small filter script:
//   DiscPrinter     a disc printer with the media sources tray-1 and disc
//                   and one page size, a 120 mm disc; writes each job to
//                   out/DiscPrinter.out and the job's options to
//                   out/DiscPrinter.options, and keeps every job apart
//                   (out/DiscPrinter-<job>.job and .options)
//   PaperPrinter    like DiscPrinter, but its only source is tray-1
//   FailingPrinter  its backend fails every job, and the queue aborts it
//   SlowPrinter     its filter takes a minute
// The scheduler is stopped when the object goes.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace plibtest {

class PrivateCups {
 public:
  PrivateCups();
  ~PrivateCups();
  PrivateCups(const PrivateCups&) = delete;
  PrivateCups& operator=(const PrivateCups&) = delete;

  // Whether the scheduler runs; when not, why not.
  bool running() const { return pid_ > 0; }
  const std::string& whyNot() const { return whyNot_; }

  // Where a queue's jobs land (the last job's document and options).
  std::filesystem::path output(const std::string& queue) const;
  std::filesystem::path options(const std::string& queue) const;
  // Every job the queue printed, in the order the scheduler numbered them.
  struct Job {
    std::filesystem::path document;
    std::filesystem::path options;
  };
  std::vector<Job> jobs(const std::string& queue) const;

 private:
  bool start();
  bool writeConfiguration();
  bool answers();

  std::filesystem::path folder_;
  pid_t pid_ = -1;
  std::string whyNot_;
};

}  // namespace plibtest
