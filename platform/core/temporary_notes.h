// Temporaries written into folders that are not the suite's own (the user's
// target folder: a copied file, an image), accounted for so that a process
// killed mid-write leaves nothing there for good.
//
// Such a temporary is named by a prefix that carries the writer's process id
// (temporaryPrefix) and the six characters mkstemp() puts in place of
// "XXXXXX". Before a writer makes temporaries in a folder, its note in the
// suite's data folder names that folder and prefix. A writer that ends
// removes its note (its temporaries are gone or whole by then); a killed one
// leaves it, and the next run of the same program removes, for every note of
// a process that no longer runs as that program, the regular files of the
// noted folder whose name is the noted prefix and six letters or digits,
// then the note. Nothing else is removed: a note whose prefix does not carry
// its own process id names nothing.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// ".<stem>-<pid>-": the name of process `pid`'s temporaries for `stem`, up to
// mkstemp()'s "XXXXXX"; a long stem is cut on a character boundary so that
// the whole name fits the 255 bytes of a Linux file name.
std::string temporaryPrefix(std::string_view stem, pid_t pid);

// The note of one writer of program `program` (one copy, one image write),
// used from one thread; removed with the object.
class TemporaryNote {
 public:
  explicit TemporaryNote(std::string_view program);
  ~TemporaryNote();
  TemporaryNote(const TemporaryNote&) = delete;
  TemporaryNote& operator=(const TemporaryNote&) = delete;

  // Names the folder where this writer's next temporaries, with the prefix
  // temporaryPrefix(stem, this process), are made: called before they are.
  // The folder and stem of the last call again write nothing. A note that
  // cannot be written leaves the writer working as before.
  void writesIn(const std::filesystem::path& folder, std::string_view stem);

 private:
  std::string program_;
  std::filesystem::path file_;
  int fd_ = -1;
  std::string noted_;
};

// Removes the temporaries that the notes of `program`'s processes no longer
// running name, and those notes; returns the temporaries removed.
std::vector<std::filesystem::path> removeTemporariesOfEndedRuns(std::string_view program);

}  // namespace plat
