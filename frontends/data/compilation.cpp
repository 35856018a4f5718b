// The compilation's tree, names, clashes and totals; see compilation.h.
#include "frontends/data/compilation.h"

#include <QSet>
#include <algorithm>

#include "frontends/common/carried_text.h"
#include "platform/core/text.h"

namespace compilation {
namespace {

// Folders below this level are not made under ISO 9660: with the root that
// gives the eight directory levels the file system allows.
constexpr int kIsoDeepestFolderParent = 6;

// Whether `child` sorts after `name` at the first UTF-16 unit where their
// capitals differ within the length of `name`.
bool sortsAfter(const QString& childKey, const QString& key) {
  // Where one name begins with the other, neither sorts after, so a new folder "AB" is placed
  // behind an existing "ABC".
  const qsizetype n = std::min(childKey.size(), key.size());
  for (qsizetype i = 0; i < n; ++i) {
    if (childKey[i] != key[i]) return childKey[i] > key[i];
  }
  return false;
}

const QString kNewFolderName = QStringLiteral("New Folder");

// The nine characters a rename refuses, control characters (a job file line
// ends at a line break), and names that are no names (empty, "." and "..").
bool hasRefusedCharacter(const QString& name) {
  static const QString refused = QStringLiteral("/\\:*?\"<>|");
  if (name.isEmpty() || name == u"." || name == u"..") return true;
  return std::any_of(name.begin(), name.end(),
                     [](QChar c) { return c.unicode() < 0x20 || refused.contains(c); });
}

}  // namespace

// Packs the date as decimal digits, so later dates are larger numbers: "2024-03-09 07:05:02"
// becomes 20240309070502. Whatever is not a digit separates the numbers. 0 stands for a text that
// does not hold six usable numbers.
std::uint64_t packedDate(const QString& text) {
  // Six numbers: year, month, day, hour, minute, second.
  std::uint64_t parts[6] = {};
  int part = 0;
  bool inNumber = false;
  for (QChar c : text) {
    if (c >= u'0' && c <= u'9') {
      // A seventh number is refused before it could be written past the end of parts.
      if (!inNumber && part == 6) return 0;
      if (!inNumber) ++part;
      inNumber = true;
      parts[part - 1] = parts[part - 1] * 10 + static_cast<std::uint64_t>(c.unicode() - u'0');
      // Eight digits for the year and ten for the rest make at most 18, which fits 64 bits.
      if (parts[0] > 99999999) return 0;
    } else {
      inNumber = false;
    }
  }
  if (part != 6) return 0;
  std::uint64_t packed = parts[0];
  for (int i = 1; i < 6; ++i) {
    // A larger part would spill into its neighbour and could not be taken apart again by
    // dateOfPacked. This is no calendar check: month 13 passes.
    if (parts[i] > 99) return 0;
    packed = packed * 100 + parts[i];
  }
  return packed;
}

QString dateOfPacked(std::uint64_t packed) {
  if (packed == 0) return {};
  // Takes the lowest two digits and drops them, so the calls must run from the seconds up to the
  // month: 20240309070502 gives 2, 5, 7, 9 and 3, and 2024 remains as the year.
  auto take = [&packed] {
    const auto two = static_cast<int>(packed % 100);
    packed /= 100;
    return two;
  };
  std::tm local{};
  local.tm_sec = take();
  local.tm_min = take();
  local.tm_hour = take();
  const int day = take(), month = take();
  // The year keeps four digits, as a file's own date text gives it.
  return QString::fromStdString(plat::format("%04d-%02d-%02d ", static_cast<int>(packed), month, day) +
                                plat::clockTime(local));
}

// Must agree with FileKeyEqual: names that differ in case alone are equal there, so they have to
// give the same hash here.
std::size_t FileKeyHash::operator()(QStringView key) const {
  std::size_t h = 1469598103934665603ull;  // FNV-1a over the capitals
  for (QChar c : key) h = (h ^ c.toUpper().unicode()) * 1099511628211ull;
  return h;
}

bool FileKeyEqual::same(QStringView a, QStringView b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i) {
    // Compares the units as they are first, so capitals are worked out just for units that differ.
    if (a[i] != b[i] && a[i].toUpper() != b[i].toUpper()) return false;
  }
  return true;
}

// Rounds up without adding to bytes first, which could overflow near the top of the range: 3000
// bytes are 2 + 1 = 3 KB, and those take 1 + 1 = 2 sectors. An empty file counts 0.
std::uint64_t sizeInKb(std::uint64_t bytes) { return bytes / 1024 + (bytes % 1024 ? 1 : 0); }
std::uint64_t sectorsOfKb(std::uint64_t kb) { return kb / 2 + (kb % 2); }

QString addRefusalText(const QString& name) {
  return QStringLiteral("File with name\n%1\nCan not be added").arg(name);
}

// Counts the parents: the disc root is level 0, a folder directly in it level 1.
int Folder::level() const {
  int level = 0;
  for (const Folder* f = parent_; f; f = f->parent_) ++level;
  return level;
}

// Compares exactly, case included, unlike the clash check, which goes by capitals. fileNamed does
// the same for files.
Folder* Folder::subfolderNamed(const QString& name) const {
  for (Folder* f : subfolders_) {
    if (f->name_ == name) return f;
  }
  return nullptr;
}

const File* Folder::fileNamed(const QString& name) const {
  for (const auto& f : files_) {
    if (f->name == name) return f.get();
  }
  return nullptr;
}

// Builds the path from the innermost folder upwards and leaves out the disc's own name; for the
// disc itself it is empty.
QString Folder::discPath() const {
  QString path;
  for (const Folder* f = this; f && !f->isDisc(); f = f->parent_) {
    path = path.isEmpty() ? f->name_ : f->name_ + u'/' + path;
  }
  return path;
}

// The root must be the first entry of folders_: isEmpty counts on its presence, and clear skips
// the first entry to keep it.
Compilation::Compilation(QObject* parent) : QObject(parent) {
  disc_ = makeFolder(nullptr, QString(), QString(), QStringLiteral("Disc Root"), false);
}

Compilation::~Compilation() = default;

void Compilation::setFileSystem(FileSystem fileSystem) {
  if (fileSystem == fileSystem_) return;
  fileSystem_ = fileSystem;
  // The names in the tree were fitted to the former file system, so the content goes. Pointers to
  // folders other than the disc root are invalid afterwards.
  clear();
}

void Compilation::setDiscTitle(const QString& title) { disc_->name_ = title; }

std::vector<const Folder*> Compilation::foldersInCreationOrder() const {
  std::vector<const Folder*> out;
  out.reserve(folders_.size());
  for (const auto& f : folders_) out.push_back(f.get());
  return out;
}

bool Compilation::isEmpty() const { return folders_.size() == 1 && disc_->files_.empty(); }

bool Compilation::mayHoldFolders(const Folder* parent) const {
  // A parent at level 6 may still take a folder, which is then at level 7; a parent at level 7 may
  // not.
  return fileSystem_ != FileSystem::Iso9660 || parent->level() <= kIsoDeepestFolderParent;
}

// Does no clash check and does not announce the change; both are left to the callers. New folders
// go to the end of folders_, so a parent always stands before its subfolders, which
// recomputeTotals needs. self_ keeps the folder's place there, so eraseFolderTree can remove it
// without a search.
Folder* Compilation::makeFolder(Folder* parent, const QString& name, const QString& key,
                                const QString& sourceName, bool sorted) {
  auto owned = std::make_unique<Folder>();
  Folder* folder = owned.get();
  folder->name_ = name;
  folder->sourceName_ = sourceName;
  folder->parent_ = parent;
  folder->self_ = folders_.insert(folders_.end(), std::move(owned));
  if (parent) {
    auto& kids = parent->subfolders_;
    auto at = kids.end();
    if (sorted) {
      // Goes before the first subfolder that sorts after it, or to the end if there is none.
      at = std::find_if(kids.begin(), kids.end(),
                        [&](const Folder* kid) { return sortsAfter(capitals(kid->name_), key); });
    }
    kids.insert(at, folder);
    parent->folderKeys_.insert(key, folder);
  }
  return folder;
}

// Compares the key with the subfolders' and then the files' keys; a clash is
// renumbered (ISO 9660 and Joliet) or refused (UDF). A renumbered name is
// checked again against both, so a file never takes a subfolder's name.
std::optional<RefusedEntry> Compilation::resolveClash(const Folder* parent, DiscName& name,
                                                      bool forFolder) const {
  // Each round looks the current key up among the subfolders, then the files. It ends with a free
  // key, or with a refusal when the file system is UDF or renameOnClash has no further name. The
  // name is changed in place, so the caller's DiscName holds the free one on success.
  int number = 0;
  bool reachedFiles = false;
  for (;;) {
    QString clashedWith;
    if (auto it = parent->folderKeys_.constFind(name.key); it != parent->folderKeys_.cend()) {
      clashedWith = it.value()->name_;
    } else if (auto ft = parent->fileKeys_.find(QStringView(name.key));
               ft != parent->fileKeys_.end()) {
      // For a file, the count starts over once, at its first clash with another file, whatever
      // numbers the clashes with subfolders used up.
      if (!reachedFiles && !forFolder) number = 0;
      reachedFiles = true;
      clashedWith = (*ft)->name;
    } else {
      return std::nullopt;
    }
    // The refusal carries the name already in the folder, not the one being added.
    if (fileSystem_ == FileSystem::Udf) return RefusedEntry{clashedWith, Refusal::NameClashes};
    auto renamed = renameOnClash(name.name, ++number);
    if (!renamed) return RefusedEntry{clashedWith, Refusal::NameClashes};
    name = *renamed;
  }
}

std::optional<DiscName> Compilation::nameFor(const QString& name, Naming naming) const {
  // Leaves the name unfitted but still makes its key, so clashes are found for it as well.
  if (naming == Naming::AsGiven) return DiscName{name, capitals(name)};
  return fitFileSystemName(name, fileSystem_);
}

Compilation::Added Compilation::addFolder(Folder* parent, const QString& sourceName,
                                          Naming naming) {
  Added result;
  // Returns neither a folder nor a refusal; callers must be ready for both being empty.
  if (!mayHoldFolders(parent)) return result;
  auto fitted = nameFor(sourceName, naming);
  if (!fitted) {
    result.refused = RefusedEntry{sourceName, Refusal::NameDoesNotFit};
    return result;
  }
  if (!frontends::jobFileCanCarryName(sourceName)) {
    result.refused = RefusedEntry{sourceName, Refusal::JobFileCannotCarry};
    return result;
  }
  // Checked after fitting, because the fitted name is what can clash. Up to here nothing in the
  // tree has changed, so a refusal needs no undoing.
  if (auto refused = resolveClash(parent, *fitted, true)) {
    result.refused = refused;
    return result;
  }
  result.folder = makeFolder(parent, fitted->name, fitted->key, sourceName, true);
  changedNow();
  return result;
}

Compilation::Added Compilation::addFile(Folder* parent, const QString& sourceName,
                                        const QString& sourcePath, const FileFacts& facts,
                                        Naming naming) {
  Added result;
  auto fitted = nameFor(sourceName, naming);
  if (!fitted) {
    result.refused = RefusedEntry{sourceName, Refusal::NameDoesNotFit};
    return result;
  }
  if (!frontends::jobFileCanCarryName(sourceName) || !frontends::jobFileCanCarryPath(sourcePath)) {
    result.refused = RefusedEntry{sourcePath, Refusal::JobFileCannotCarry};
    return result;
  }
  if (auto refused = resolveClash(parent, *fitted, false)) {
    result.refused = refused;
    return result;
  }
  auto file = std::make_unique<File>();
  // The name must be set before setSource, which compares against it, and before the insertion
  // into fileKeys_, which hashes it.
  file->name = fitted->name;
  setSource(*file, sourcePath);
  file->bytes = facts.bytes;
  file->packedDate = packedDate(facts.date);
  Totals& own = parent->own_;
  own.sizeKb += file->sizeKb();
  own.sectors += file->sectors();
  // Compares texts, which gives the later date only if they run from year to second with fixed
  // widths.
  if (own.date < facts.date) own.date = facts.date;
  parent->fileKeys_.insert(file.get());
  result.file = file.get();
  // The move comes last because file.get() is needed above. The File itself stays where it is when
  // the vector grows, so the pointers in fileKeys_ and in the result remain good.
  parent->files_.push_back(std::move(file));
  ++fileCount_;
  changedNow();
  return result;
}

// The folder part is shared with the file added before when it is the same
// folder, and the name with the disc name when they are the same text.
void Compilation::setSource(File& file, const QString& sourcePath) {
  // The slash goes with the folder: "/a/b.txt" splits into "/a/" and "b.txt". Without a slash the
  // folder is empty and the whole text is the name.
  const qsizetype split = sourcePath.lastIndexOf(u'/') + 1;
  const QStringView folder = QStringView(sourcePath).left(split);
  // Copies of a QString share one buffer, so files added in a row from one folder hold its path
  // once.
  if (folder != lastSourceFolder_) lastSourceFolder_ = folder.toString();
  file.sourceFolder = lastSourceFolder_;
  const QStringView name = QStringView(sourcePath).mid(split);
  file.sourceName = name == file.name ? file.name : name.toString();
}

void Compilation::eraseFileKey(Folder* folder, File* file) {
  // Several files can have the same key, since renameFile refuses only an exactly equal name. The
  // entry is therefore picked by its pointer. The lookup hashes the file's name, so this must run
  // before the name changes.
  auto [at, end] = folder->fileKeys_.equal_range(file);
  for (; at != end; ++at) {
    if (*at == file) {
      folder->fileKeys_.erase(at);
      return;
    }
  }
}

Folder* Compilation::newFolder(Folder* parent) {
  // Goes by capitals, so an existing "NEW FOLDER" leads to "New Folder(1)", and if that is taken
  // too, to "New Folder(2)".
  auto taken = [&](const QString& name) {
    const QString key = capitals(name);
    for (const Folder* f : parent->subfolders_)
      if (capitals(f->name_) == key) return true;
    for (const auto& f : parent->files_)
      if (capitals(f->name) == key) return true;
    return false;
  };
  QString name = kNewFolderName;
  for (int n = 1; taken(name); ++n) name = QStringLiteral("%1(%2)").arg(kNewFolderName).arg(n);
  // Appended after the other subfolders instead of sorted in.
  Folder* folder = makeFolder(parent, name, capitals(name), name, false);
  changedNow();
  return folder;
}

std::optional<RefusedEntry> Compilation::renameFolder(Folder* folder, const QString& newName) {
  Folder* parent = folder->parent_;
  if (!parent) return RefusedEntry{newName, Refusal::NameTaken};
  if (hasRefusedCharacter(newName)) return RefusedEntry{newName, Refusal::NameHasBadCharacter};
  // An exact comparison: changing just the case of a name is allowed, while renaming a folder to
  // the name it has is refused.
  if (parent->subfolderNamed(newName) || parent->fileNamed(newName)) {
    return RefusedEntry{newName, Refusal::NameTaken};
  }
  // The old key must be removed while name_ still holds the old name, or the entry would not be
  // found. The folder keeps its place among its siblings.
  parent->folderKeys_.remove(capitals(folder->name_), folder);
  folder->name_ = newName;
  parent->folderKeys_.insert(capitals(newName), folder);
  changedNow();
  return std::nullopt;
}

std::optional<RefusedEntry> Compilation::renameFile(Folder* folder, const QString& oldName,
                                                    const QString& newName) {
  if (hasRefusedCharacter(newName)) return RefusedEntry{newName, Refusal::NameHasBadCharacter};
  if (folder->subfolderNamed(newName) || folder->fileNamed(newName)) {
    return RefusedEntry{newName, Refusal::NameTaken};
  }
  for (auto& file : folder->files_) {
    if (file->name != oldName) continue;
    // Taken out before the name changes and put back after it, because the set hashes the name.
    // The source name is not touched, so the file is still found on disk.
    eraseFileKey(folder, file.get());
    file->name = newName;
    folder->fileKeys_.insert(file.get());
    changedNow();
    return std::nullopt;
  }
  return RefusedEntry{oldName, Refusal::NameTaken};
}

void Compilation::removeFiles(Folder* folder, const std::vector<QString>& names) {
  const QSet<QString> doomed(names.begin(), names.end());
  auto& files = folder->files_;
  // remove_if calls this once per file, so the sums are reduced once. The key has to go here and
  // not after the loop: moving later files forward already destroys the removed ones.
  auto gone = std::remove_if(files.begin(), files.end(), [&](const std::unique_ptr<File>& f) {
    if (!doomed.contains(f->name)) return false;
    eraseFileKey(folder, f.get());
    folder->own_.sizeKb -= f->sizeKb();
    folder->own_.sectors -= f->sectors();
    --fileCount_;
    return true;
  });
  // Nothing matched: no signal, and the measured image size stays.
  if (gone == files.end()) return;
  files.erase(gone, files.end());
  changedNow();
}

void Compilation::eraseFolderTree(Folder* folder) {
  // Subfolders go before the folder that lists them. The last line destroys the folder, so its
  // file count is read before that, and the caller must already have taken it out of its parent's
  // list and keys.
  for (Folder* sub : std::vector<Folder*>(folder->subfolders_)) eraseFolderTree(sub);
  fileCount_ -= folder->files_.size();
  folders_.erase(folder->self_);
}

void Compilation::removeFolder(Folder* folder) {
  Folder* parent = folder->parent_;
  // The disc root cannot be removed.
  if (!parent) return;
  auto& kids = parent->subfolders_;
  kids.erase(std::find(kids.begin(), kids.end(), folder));
  parent->folderKeys_.remove(capitals(folder->name_), folder);
  eraseFolderTree(folder);
  changedNow();
}

void Compilation::clear() {
  for (auto it = std::next(folders_.begin()); it != folders_.end();) it = folders_.erase(it);
  disc_->subfolders_.clear();
  disc_->files_.clear();
  disc_->folderKeys_.clear();
  disc_->fileKeys_.clear();
  disc_->own_ = {};
  // Reset by hand, because recomputeTotals never moves a date back and would keep the old one.
  disc_->totals_ = {};
  fileCount_ = 0;
  changedNow();
}

void Compilation::beginBatch() { ++batchDepth_; }

void Compilation::endBatch() {
  // Returns on an end without a begin, on the end of an inner batch, and when nothing changed. The
  // order matters: the depth is lowered only when it is not 0.
  if (batchDepth_ == 0 || --batchDepth_ > 0 || !batchChanged_) return;
  batchChanged_ = false;
  recomputeTotals();
  emit changed();
}

void Compilation::changedNow() {
  // Dropped at once, even within a batch, since the measured size no longer matches the content.
  // The totals, by contrast, stay out of date until the batch ends.
  imageSectors_.reset();
  if (batchDepth_ > 0) {
    batchChanged_ = true;
    return;
  }
  recomputeTotals();
  emit changed();
}

// Every folder is made after its parent, so walking them newest first sums
// each folder before its parent. Dates only move forward.
void Compilation::recomputeTotals() {
  // Starts each total from the folder's own files, so repeated runs do not add up.
  for (auto& f : folders_) {
    f->totals_.sizeKb = f->own_.sizeKb;
    f->totals_.sectors = f->own_.sectors;
    if (f->totals_.date < f->own_.date) f->totals_.date = f->own_.date;
  }
  // With 10 KB in the root, 5 in A and 3 in A/B, B first brings A to 8, then A brings the root to
  // 18.
  for (auto it = folders_.rbegin(); it != folders_.rend(); ++it) {
    Folder* f = it->get();
    if (!f->parent_) continue;
    Totals& up = f->parent_->totals_;
    up.sizeKb += f->totals_.sizeKb;
    up.sectors += f->totals_.sectors;
    if (up.date < f->totals_.date) up.date = f->totals_.date;
  }
}

void Compilation::setImageSectors(std::optional<std::uint64_t> sectors) {
  // Does not go through changedNow, which would discard the value just set. Without a value the
  // size counts as not known.
  imageSectors_ = sectors;
  emit imageSizeChanged();
}

}  // namespace compilation
