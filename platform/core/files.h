// Folders of the suite and safe ways to write files.
//
// Files that another program reads are written with atomicReplace: a
// temporary file in the same folder, flushed to disk, then renamed over the
// target, so a reader sees the old file or the new one, never a part.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// $XDG_DOCUMENTS_DIR, else $HOME/Documents. Not created.
std::filesystem::path documentsFolder();
// $XDG_CONFIG_HOME/velmora (else ~/.config/velmora), created on demand.
std::filesystem::path configFolder();
// The same path, computed only (nothing is created): cheap enough to ask
// before every use, to follow a change of the environment.
std::filesystem::path configFolderPath();
// $XDG_DATA_HOME/velmora (else ~/.local/share/velmora), created on demand.
std::filesystem::path dataFolder();
// $XDG_RUNTIME_DIR/velmora (else /tmp/velmora-<uid>), created with mode 0700;
// a folder of that name owned by another user or open to others is refused
// (empty path).
std::filesystem::path runtimeFolder();

// The running executable (/proc/self/exe) and its folder, the "program folder".
std::filesystem::path programPath();
std::filesystem::path programFolder();

// Whether a replace waits for the disk. ToDisk survives a power loss;
// InMemory is for a transient status that only running programs read (a
// move in progress): its readers still see the old file or the new one,
// never a part, and no writer waits for a busy disk.
enum class Durability { ToDisk, InMemory };

// Writes `bytes` to a temporary file beside `target`, fsyncs it (ToDisk) and
// renames it over `target`. On failure the target is untouched, the temporary
// is removed and `error` (when given) says why.
bool atomicReplace(const std::filesystem::path& target, std::string_view bytes,
                   std::string* error = nullptr, Durability durability = Durability::ToDisk);

// Replaces several files, each whole or not at all as atomicReplace does
// (ToDisk), for two flushes of the file system in all instead of two per
// file: every temporary written, one flush, the renames, one flush. Returns
// the indexes of the files not replaced (their targets untouched), in
// order; `errors` (when given) gets why, one entry each.
struct FileBytes {
  std::filesystem::path target;
  std::string bytes;
};
std::vector<std::size_t> atomicReplaceAll(const std::vector<FileBytes>& files,
                                          std::vector<std::string>* errors = nullptr);

// A file written piece by piece that appears under its name only when it is
// whole: the pieces go to a temporary file in the same folder ("." + name +
// a random suffix + ".tmp"), commit() flushes it and renames it over the
// target. A writer that is not committed (a failed write, an early return)
// removes its temporary file when it goes; a process killed mid-way leaves
// at most that hidden temporary, never a part under the target's name.
class AtomicFileWriter {
 public:
  explicit AtomicFileWriter(std::filesystem::path target);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  bool isOpen() const { return fd_ >= 0; }
  // Why the last operation failed.
  const std::string& error() const { return error_; }
  const std::filesystem::path& temporary() const { return temp_; }
  bool write(std::string_view bytes);
  // Flushes (ToDisk) and renames the temporary over the target; false (the
  // target untouched, the temporary removed) on failure.
  bool commit(Durability durability = Durability::ToDisk);

 private:
  void discard();
  std::filesystem::path target_;
  std::filesystem::path temp_;
  int fd_ = -1;
  std::string error_;
};

// Removes the temporaries that writers of `target` left when their process
// was killed before commit. Only for a target whose writers are known to be
// gone (the tool that wrote it has ended); returns how many were removed.
int removeUnfinishedWrites(const std::filesystem::path& target);

// Creates `target` with `bytes` only when no file of that name exists (O_EXCL).
bool exclusiveCreate(const std::filesystem::path& target, std::string_view bytes,
                     std::string* error = nullptr);

// Moves `file` into `folder` under its own name, or, when that name is taken,
// under "<stem> (2)<ext>", "<stem> (3)<ext>", ...; never overwrites a file.
// Returns the new path, or nothing on failure.
std::optional<std::filesystem::path> moveToFolderUnique(const std::filesystem::path& file,
                                                        const std::filesystem::path& folder,
                                                        std::string* error = nullptr);

// Writes `bytes` at the descriptor's position and moves past them, seeking
// over every aligned 4 KiB block of zeros instead of writing it, so that a
// file with holes stays sparse where it is stored. A hole at the very end
// holds no bytes until the file's size is set: the writer ends with
// ftruncate() to the size it wrote. False (errno set) on a write error.
bool writeKeepingHoles(int fd, std::string_view bytes);

// Free bytes available to this user on the file system that holds `path`.
std::optional<std::uint64_t> freeSpace(const std::filesystem::path& path);

// Reads the file from start to end, handing its bytes to `take` a chunk at a
// time (so a file of any size passes in little memory); false when it cannot
// be read, is not a regular file (refused as readFile() refuses it) or `take`
// returned false to stop.
bool readFileInChunks(const std::filesystem::path& path,
                      const std::function<bool(std::string_view)>& take,
                      std::string* error = nullptr);

// The whole file, or nothing when it cannot be read, is not a regular file
// (a FIFO, a device or a folder is refused before it is opened) or exceeds
// `maxBytes`.
std::optional<std::string> readFile(const std::filesystem::path& path,
                                    std::uintmax_t maxBytes = 64ull << 20,
                                    std::string* error = nullptr);

}  // namespace plat
