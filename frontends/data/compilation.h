// The compilation: what goes onto one data disc.
//
// A tree of folders below the disc, each folder holding its subfolders (in
// name order, except folders made with newFolder(), which are appended) and
// its files (in the order they were added). Every file is tied to its source
// file; every folder and the disc carry the size in KB, the count of
// 2048-byte sectors (each file rounded up on its own) and the newest
// modification date of the files beneath them. Dates never go back: removing
// entries lowers the totals and leaves the dates.
//
// Folders are also kept in the order they were made (the disc first); the job
// file lists the entries in that order.
//
// Names are fitted to the file system and checked for clashes inside their
// folder through a per-folder index of keys, so adding to a large folder does
// not grow slower with its size.
//
// A compilation may hold a million files, so a file is kept lean: its key is
// worked out from its name when needed rather than stored, its date is a
// number, and the folder part of its source path is shared with the files
// added before it from the same source folder.
//
// Not thread-safe: one thread works on it at a time. An adding run
// (adding_run.h) hands it to its worker thread and back; the owner must not
// touch it while busy() is true.
#pragma once

#include <QMultiHash>
#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

#include "frontends/data/disc_names.h"

namespace compilation {

// The size and date of one source file, as the compilation counts them.
struct FileFacts {
  std::uint64_t bytes = 0;
  QString date;  // local time of the last write, "%d-%02d-%02d %02d:%02d:%02d"
};

// KB (1024 bytes) rounded up, and 2048-byte sectors rounded up.
std::uint64_t sizeInKb(std::uint64_t bytes);
std::uint64_t sectorsOfKb(std::uint64_t kb);

struct Totals {
  std::uint64_t sizeKb = 0;
  std::uint64_t sectors = 0;
  QString date;  // empty when nothing has been added
};

// A date text "YYYY-MM-DD hh:mm:ss" as the number YYYYMMDDhhmmss, which
// orders as the text does; 0 for an empty or unreadable text.
std::uint64_t packedDate(const QString& text);
QString dateOfPacked(std::uint64_t packed);  // the text again; empty for 0

struct File {
  QString name;          // the name on the disc
  QString sourceFolder;  // the source file's folder, with its final '/'
  QString sourceName;    // the source file's own name
  std::uint64_t bytes = 0;
  std::uint64_t packedDate = 0;
  std::uint64_t sizeKb() const { return sizeInKb(bytes); }
  std::uint64_t sectors() const { return sectorsOfKb(sizeKb()); }
  QString sourcePath() const { return sourceFolder + sourceName; }  // the full path
  QString date() const { return dateOfPacked(packedDate); }
};

// Looks files up in their folder by key (the name in capitals), each unit
// upper-cased as capitals() does, without storing the key.
struct FileKeyHash {
  using is_transparent = void;
  std::size_t operator()(QStringView key) const;
  std::size_t operator()(const File* file) const { return (*this)(QStringView(file->name)); }
};
struct FileKeyEqual {
  using is_transparent = void;
  static bool same(QStringView a, QStringView b);
  bool operator()(const File* a, const File* b) const { return same(a->name, b->name); }
  bool operator()(QStringView key, const File* f) const { return same(key, f->name); }
  bool operator()(const File* f, QStringView key) const { return same(f->name, key); }
};

class Folder {
 public:
  const QString& name() const { return name_; }              // the name on the disc
  const QString& sourceName() const { return sourceName_; }  // its source folder's name
  Folder* parent() const { return parent_; }
  bool isDisc() const { return parent_ == nullptr; }
  int level() const;  // the disc is level 0
  const std::vector<Folder*>& subfolders() const { return subfolders_; }
  const std::vector<std::unique_ptr<File>>& files() const { return files_; }
  const Totals& totals() const { return totals_; }
  Folder* subfolderNamed(const QString& name) const;  // exact name
  const File* fileNamed(const QString& name) const;   // exact name
  // The folder names from the disc's top level down to this folder, joined
  // by '/' (empty for the disc).
  QString discPath() const;

 private:
  friend class Compilation;
  QString name_;
  QString sourceName_;
  Folder* parent_ = nullptr;
  std::vector<Folder*> subfolders_;
  std::vector<std::unique_ptr<File>> files_;
  QMultiHash<QString, Folder*> folderKeys_;
  std::unordered_multiset<File*, FileKeyHash, FileKeyEqual> fileKeys_;
  Totals own_;  // the files directly in this folder
  Totals totals_;
  std::list<std::unique_ptr<Folder>>::iterator self_;
};

// Why an entry was not added or renamed.
enum class Refusal {
  NameDoesNotFit,      // the file system cannot hold the name
  NameClashes,         // a name in the folder clashes and cannot be renumbered
  JobFileCannotCarry,  // the path holds a character a job file line cannot carry
  NotARegularFile,     // a pipe, device or socket
  FolderLoop,          // a link back to a folder being added
  NameTaken,           // rename: another entry has that name
  NameHasBadCharacter  // rename: one of / \ : * ? " < > | or a control character
};

struct RefusedEntry {
  QString name;  // the name the message shows
  Refusal why;
  bool operator==(const RefusedEntry&) const = default;
};

// "File with name", the name and "Can not be added", on three lines.
QString addRefusalText(const QString& name);

class Compilation : public QObject {
  Q_OBJECT

 public:
  explicit Compilation(QObject* parent = nullptr);
  ~Compilation() override;

  FileSystem fileSystem() const { return fileSystem_; }
  // Changing the file system empties the compilation (the names were fitted
  // to the old one).
  void setFileSystem(FileSystem fileSystem);

  Folder* disc() { return disc_; }
  const Folder* disc() const { return disc_; }
  void setDiscTitle(const QString& title);
  // Every folder in the order it was made, the disc first.
  std::vector<const Folder*> foldersInCreationOrder() const;
  bool isEmpty() const;  // nothing has been added (the Next rule)
  std::size_t fileCount() const { return fileCount_; }

  // Adding. Each returns what was refused, if anything. A folder is added
  // empty; its contents come through further calls (the adding run walks the
  // source). Under ISO 9660 a folder below level 7 is skipped silently (and
  // nothing is returned, not even the folder).
  // How a new entry is named: its source name fitted to the file system, or
  // a name on the disc kept as given (a project read back keeps the names
  // its entries had, renamed ones too).
  enum class Naming { Fit, AsGiven };
  struct Added {
    Folder* folder = nullptr;  // addFolder: the new folder
    File* file = nullptr;      // addFile: the new file
    std::optional<RefusedEntry> refused;
  };
  Added addFolder(Folder* parent, const QString& sourceName, Naming naming = Naming::Fit);
  Added addFile(Folder* parent, const QString& sourceName, const QString& sourcePath,
                const FileFacts& facts, Naming naming = Naming::Fit);
  // Under ISO 9660, whether a folder may still be made inside `parent`.
  bool mayHoldFolders(const Folder* parent) const;

  // Editing (on the owner's thread).
  Folder* newFolder(Folder* parent);  // "New Folder", "New Folder(1)", ... appended
  std::optional<RefusedEntry> renameFolder(Folder* folder, const QString& newName);
  std::optional<RefusedEntry> renameFile(Folder* folder, const QString& oldName,
                                         const QString& newName);
  void removeFiles(Folder* folder, const std::vector<QString>& names);
  void removeFolder(Folder* folder);  // with everything below it; not the disc
  void clear();

  // Totals. Outside a batch every change updates them at once; inside one,
  // once at its end (an adding run, a project being read).
  void beginBatch();
  void endBatch();
  const Totals& discTotals() const { return disc_->totals(); }

  // The sectors of the image the burner builds for this compilation (file
  // data and the file system's own structures), as last measured; see
  // image_size.h. Nothing when not measured since the last change.
  std::optional<std::uint64_t> imageSectors() const { return imageSectors_; }
  void setImageSectors(std::optional<std::uint64_t> sectors);

  // Set while an adding run works on the compilation on its thread.
  bool busy() const { return busy_.load(); }
  void setBusy(bool busy) { busy_.store(busy); }

 signals:
  // The tree changed (entries added, removed or renamed): emitted once per
  // operation, or once at the end of a batch, from the thread that made it.
  void changed();
  // The image size was measured anew.
  void imageSizeChanged();

 private:
  std::optional<DiscName> nameFor(const QString& name, Naming naming) const;
  Folder* makeFolder(Folder* parent, const QString& name, const QString& key,
                     const QString& sourceName, bool sorted);
  std::optional<RefusedEntry> resolveClash(const Folder* parent, DiscName& name,
                                           bool forFolder) const;
  void eraseFolderTree(Folder* folder);
  void changedNow();
  void recomputeTotals();
  void setSource(File& file, const QString& sourcePath);
  static void eraseFileKey(Folder* folder, File* file);

  FileSystem fileSystem_ = FileSystem::Udf;
  std::list<std::unique_ptr<Folder>> folders_;  // creation order; the disc first
  Folder* disc_ = nullptr;
  std::size_t fileCount_ = 0;
  QString lastSourceFolder_;  // shared by the files added from one folder
  int batchDepth_ = 0;
  bool batchChanged_ = false;
  std::optional<std::uint64_t> imageSectors_;
  std::atomic<bool> busy_{false};
};

}  // namespace compilation
