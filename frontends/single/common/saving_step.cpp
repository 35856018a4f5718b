// The saving-path step; see saving_step.h.
#include "frontends/single/common/saving_step.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "frame/file_helpers.h"

namespace single {

namespace fs = std::filesystem;

// Keeps the list of saving folders and the list of renamed names, and speaks to the user through
// two callbacks: notify_ for errors, questions and warnings, changed_ after the list was altered.
// An added folder is either listed at once, refused with a notice, or held in a question whose yes
// puts it in another row's place. Renames gather during the work and go out as one notice. The two
// free functions use no state of the step: one measures what a work has written, the other moves a
// finished file. The texts are held by reference and must outlive the step.
SavingStep::SavingStep(const wizard::Texts& texts, std::function<void(wizard::Notice)> notify,
                       std::function<void()> changed)
    : texts_(texts), notify_(std::move(notify)), changed_(std::move(changed)) {}

void SavingStep::btnAddClick(const fs::path& folder) {
  if (folder.empty()) return;
  int sameAs = -1;
  switch (paths.add(folder, &sameAs)) {
    case SavingPaths::Added::Added:
      changed_();
      return;
    case SavingPaths::Added::NotAFolder:
      notify_({wizard::Notice::Kind::Error, texts_.popup("Popup.Title.Error", "Error"),
               QStringLiteral("%1 is not a folder.").arg(QString::fromStdString(folder.string())),
               wizard::Notice::Choice::Ok,
               {}});
      return;
    case SavingPaths::Added::SameFileSystem:
      break;
  }
  // This result needs add() to have set sameAs; the starting -1 is no valid row.
  const QString listed = QString::fromStdString(paths.rows()[std::size_t(sameAs)].folder.string());
  notify_({wizard::Notice::Kind::Question, texts_.popup("Popup.Title.Warning", "Warning"),
           texts_.popup("Popup.Content.DriveAlrreadySelected", "Warning") +
               QStringLiteral("\n\n%1 lies on the same file system as %2. Save there instead?")
                   .arg(QString::fromStdString(folder.string()), listed),
           wizard::Notice::Choice::YesNo, [this, sameAs, folder](bool yes) {
             // The answer may come after this method returned, so the lambda copies the folder and
             // the row number. The step must still exist then, and the row must still be the one
             // asked about.
             if (!yes) return;
             paths.replace(sameAs, folder);
             changed_();
           }});
}

void SavingStep::btnRemoveClick(const std::vector<int>& rows) {
  paths.remove(rows);
  changed_();
}

void SavingStep::addRename(const std::string& before, const QString& middle,
                           const std::string& after) {
  renames << QStringLiteral("%1 %2 %3").arg(QString::fromStdString(before), middle,
                                            QString::fromStdString(after));
}

void SavingStep::showRenames(const QString& title) {
  if (renames.isEmpty()) return;
  notify_({wizard::Notice::Kind::Warning, title, renames.join(u'\n'), wizard::Notice::Choice::Ok,
           {}});
  renames.clear();
}

std::uint64_t bytesWrittenFor(const fs::path& file) {
  const std::string name = file.filename().string();
  const std::string mdf = file.stem().string() + ".mdf";
  std::uint64_t bytes = 0;
  std::error_code ec;
  // A folder that cannot be opened gives 0, and an error midway ends the loop with the sum so far.
  for (fs::directory_iterator it(file.parent_path(), ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    // For "a.iso" this takes "a.iso", "a.mdf", ".a.iso.X.tmp" and ".a.mdf.X.tmp", but not "b.iso"
    // or "a.iso.tmp".
    const bool ours = entry == name || entry == mdf ||
                      ((entry.starts_with("." + name + ".") || entry.starts_with("." + mdf + ".")) &&
                       entry.ends_with(".tmp"));
    struct stat st {};
    // st_blocks counts allocated units of 512 bytes, so a sparse file counts for what it occupies,
    // not for its length. An entry that vanished since it was listed is skipped.
    if (ours && ::lstat(it->path().c_str(), &st) == 0)
      bytes += static_cast<std::uint64_t>(st.st_blocks) * 512;
  }
  return bytes;
}

bool moveNoReplace(const fs::path& from, const fs::path& to, std::string* error) {
  // The kernel checks for the target and renames in one step, so a file made there meanwhile is
  // not overwritten. Only EXDEV, two different file systems, leads on to the copy.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
    return true;
  if (errno != EXDEV) {
    if (error) *error = to.string() + ": " + std::strerror(errno);
    return false;
  }
  std::error_code ec;
  // The rename's own refusal does not cover the copy, so the target is looked for here.
  if (fs::exists(to, ec)) {
    if (error) *error = to.string() + " exists";
    return false;
  }
  if (frame::copyFile(from, to) != frame::CopyResult::Copied) {
    if (error) *error = "cannot copy " + from.string() + " to " + to.string();
    return false;
  }
  // Once the copy is made the move counts as done: a source that cannot be removed stays, and the
  // result is still true.
  fs::remove(from, ec);
  return true;
}

}  // namespace single
