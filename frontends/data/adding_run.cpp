// The source walk of an adding run; see adding_run.h.
#include "frontends/data/adding_run.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QStringDecoder>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>
#include <set>
#include <utility>

#include "frontends/common/carried_text.h"
#include "frontends/data/image_size.h"
#include "platform/core/start_port.h"
#include "platform/core/text.h"
#include "suite/day_log.h"

namespace compilation {
namespace {

// Gives local time. localtime_r fills the caller's own struct, so the worker thread shares no
// static buffer with other threads.
QString dateText(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  return QString::fromStdString(plat::logTimeStamp(local));
}

FileFacts factsOf(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_size), dateText(st.st_mtime)};
}

// A name in the file system's bytes, or nothing when they are not UTF-8
// (such a name cannot be written into a job file).
std::optional<QString> decodedName(const char* bytes) {
  // Stateless makes a sequence cut off at the end of the name count as an error instead of being
  // kept for a next call. The conversion to QString does the decoding, so hasError() has to be
  // asked after it.
  QStringDecoder decode(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  QString name = decode(QByteArrayView(bytes));
  if (decode.hasError()) return std::nullopt;
  return name;
}

using FolderId = std::pair<dev_t, ino_t>;

}  // namespace

// Walks one source and writes counts and refusals straight into the run's summary. addSource makes
// a new walker for each source, so the loop guard and the progress clock start afresh with it.
class AddingRun::Walker {
 public:
  explicit Walker(AddingRun& run) : run_(run), compilation_(run.compilation_) {}

  void addFolderTree(Folder* parent, const QString& folderPath, const QString& name,
                     const struct stat& st) {
    // Too deep for ISO 9660: left out without an entry among the refusals.
    if (!compilation_.mayHoldFolders(parent)) return;
    const FolderId id{st.st_dev, st.st_ino};
    // Device and inode identify a folder whatever path led to it. With a link /a/b/up to /a, the
    // identity of /a is still in onPath_ when "up" is reached, so it is refused instead of being
    // walked without end.
    if (onPath_.count(id)) return refuse({folderPath + u'/' + name, Refusal::FolderLoop});
    if (!jobFileCanCarryPathOf(folderPath, name)) return;
    report(folderPath, name);
    auto added = compilation_.addFolder(parent, name);
    if (added.refused) return refuse(*added.refused);
    if (!added.folder) return;
    ++run_.summary_.foldersAdded;
    // The identity is held just while the walk is below this folder. A folder reached twice side
    // by side through links is therefore added twice; only a link back to an ancestor is refused.
    onPath_.insert(id);
    walk(added.folder, folderPath + u'/' + name);
    onPath_.erase(id);
  }

  void addFile(Folder* parent, const QString& folderPath, const QString& name,
               const struct stat& st) {
    const QString path = folderPath + u'/' + name;
    report(folderPath, name);
    // The stat data follows links, so a link to a regular file passes. Opening a pipe for its
    // content could block, hence the test on the type alone.
    if (!S_ISREG(st.st_mode)) return refuse({path, Refusal::NotARegularFile});
    auto added = compilation_.addFile(parent, name, path, factsOf(st));
    if (added.refused) return refuse(*added.refused);
    ++run_.summary_.filesAdded;
  }

  void addEntry(Folder* parent, const QString& folderPath, const QString& name,
                const struct stat& st) {
    if (S_ISDIR(st.st_mode)) {
      addFolderTree(parent, folderPath, name, st);
    } else {
      addFile(parent, folderPath, name, st);
    }
  }

  bool cancelled() const { return run_.cancelled_.load(); }

 private:
  // Lists the folder; one that cannot be listed stays empty.
  void walk(Folder* folder, const QString& path) {
    const QByteArray encoded = path.toUtf8();
    // The directory stays open while its subfolders are walked, so the walk holds one descriptor
    // per level of depth.
    DIR* dir = ::opendir(encoded.constData());
    if (!dir) return;
    // The descriptor belongs to dir and is closed by closedir; it must not be closed separately.
    const int fd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
      if (cancelled()) break;
      const char* raw = entry->d_name;
      // Skips just "." and ".."; other names that begin with a dot are added.
      if (raw[0] == '.' && (raw[1] == 0 || (raw[1] == '.' && raw[2] == 0))) continue;
      struct stat st {};
      // Flag 0 follows links. The type and identity are then those of the target, which the loop
      // check in addFolderTree relies on.
      if (::fstatat(fd, raw, &st, 0) != 0) continue;  // vanished, or a broken link
      auto name = decodedName(raw);
      if (!name) {
        // fromUtf8 puts replacement characters for the bad bytes, so the refusal has a text to
        // show although the name cannot be used.
        refuse({path + u'/' + QString::fromUtf8(raw), Refusal::JobFileCannotCarry});
        continue;
      }
      addEntry(folder, path, *name, st);
    }
    ::closedir(dir);
  }

  bool jobFileCanCarryPathOf(const QString& folderPath, const QString& name) {
    const QString path = folderPath + u'/' + name;
    if (frontends::jobFileCanCarryPath(path)) return true;
    refuse({path, Refusal::JobFileCannotCarry});
    return false;
  }

  void refuse(RefusedEntry entry) { run_.summary_.refused.push_back(std::move(entry)); }

  // Reports that come within 100 ms of the last one are dropped, not queued. The signal is emitted
  // on the thread that runs work(), which after start() is normally the worker.
  void report(const QString& folderPath, const QString& name) {
    const auto now = std::chrono::steady_clock::now();
    if (nextReport_ && now < *nextReport_) return;
    nextReport_ = now + std::chrono::milliseconds(100);
    const auto& s = run_.summary_;
    emit run_.progress(folderPath + u'/' + name,
                       static_cast<qint64>(s.filesAdded + s.foldersAdded));
  }

  AddingRun& run_;
  Compilation& compilation_;
  std::set<FolderId> onPath_;
  std::optional<std::chrono::steady_clock::time_point> nextReport_;  // none: the first goes at once
};

AddingRun::AddingRun(Compilation& compilation, Folder* target, QStringList sources, QObject* parent)
    : QObject(parent), compilation_(compilation), target_(target), sources_(std::move(sources)) {}

// The worker must be gone before the members it uses. If running_ is still set after the join,
// endRun() has not run, and its queued call dies with this object, so the busy mark is taken back
// here; finished() is then not emitted.
AddingRun::~AddingRun() {
  cancel();
  if (worker_.joinable()) worker_.join();
  if (running_.load()) compilation_.setBusy(false);
}

// A thread the system refuses (after the retries) does not lose the user's
// sources: they are added on this thread at its next turn instead.
void AddingRun::start() {
  // The exchange tests and sets in one step, so a second start during a run returns without
  // touching the busy mark.
  if (running_.exchange(true)) return;
  compilation_.setBusy(true);
  plat::ThreadStart started = plat::startThread(
      [this] {
        work();
        QMetaObject::invokeMethod(
            this, [this] { endRun(); }, Qt::QueuedConnection);
      },
      "the adding run");
  if (started.started()) {
    worker_ = std::move(started.thread);
    return;
  }
  suite::ProgramLog(started.error + "; the sources are added on the main thread");
  // Queued here as well, so start() returns before finished() is emitted whichever way the sources
  // are added.
  QMetaObject::invokeMethod(
      this,
      [this] {
        work();
        endRun();
      },
      Qt::QueuedConnection);
}

void AddingRun::endRun() {
  // The worker's last act is to post this call, so the join waits briefly at most; after the
  // fallback there is no thread to join. The busy mark and running_ are cleared before finished(),
  // so its receivers find the compilation free.
  if (worker_.joinable()) worker_.join();
  compilation_.setBusy(false);
  running_.store(false);
  emit finished();
}

void AddingRun::runHere() {
  if (running_.exchange(true)) return;
  compilation_.setBusy(true);
  work();
  compilation_.setBusy(false);
  running_.store(false);
  emit finished();
}

void AddingRun::cancel() { cancelled_.store(true); }

void AddingRun::work() {
  // Within the batch the additions leave the totals alone; endBatch sums them once and emits
  // changed() on this thread.
  compilation_.beginBatch();
  for (const QString& source : sources_) {
    if (cancelled_.load()) break;
    addSource(source);
  }
  compilation_.endBatch();
  summary_.cancelled = cancelled_.load();
  // Has to follow the last addition, because every change to the compilation discards the measured
  // image size.
  compilation_.setImageSectors(measureImageSectors(compilation_));
}

void AddingRun::addSource(const QString& path) {
  // Cuts trailing slashes, so "/home/Music//" gives the name "Music". A lone "/" is kept by the
  // length test, yields an empty name and is skipped below.
  QString cut = path;
  while (cut.size() > 1 && cut.endsWith(u'/')) cut.chop(1);
  const qsizetype slash = cut.lastIndexOf(u'/');
  const QString name = cut.mid(slash + 1);
  if (name.isEmpty() || name == u"." || name == u"..") return;
  struct stat st {};
  if (::stat(cut.toUtf8().constData(), &st) != 0) return;  // vanished
  Walker walker(*this);
  // For "/a.txt" the slash is at 0 and the folder part is empty; the walker joins it with '/' and
  // gets "/a.txt" back.
  walker.addEntry(target_, cut.left(std::max<qsizetype>(slash, 0)), name, st);
}

}  // namespace compilation
