// The saving-path step of the programs that save discs on the hard disk
// (disc to image, disc to hard disk): the list with its Add (a folder on a
// file system already listed asks whether it replaces that row's folder),
// Remove, and the Next it allows; and the rename list of names made safe,
// shown as one warning at the end of the run.
#pragma once

#include <QString>
#include <QStringList>
#include <filesystem>
#include <functional>

#include "frame/wizard/wizard_owner.h"
#include "frontends/common/saving_paths.h"

namespace single {

class SavingStep {
 public:
  // `notify` shows a question; `changed` follows every change of the list.
  SavingStep(const wizard::Texts& texts, std::function<void(wizard::Notice)> notify,
             std::function<void()> changed);

  SavingPaths paths;

  void btnAddClick(const std::filesystem::path& folder);
  void btnRemoveClick(const std::vector<int>& rows);

  // The rename list ("old renamed as new"): shown once as a warning, then
  // emptied.
  QStringList renames;
  void addRename(const std::string& before, const QString& middle, const std::string& after);
  void showRenames(const QString& title);

 private:
  const wizard::Texts& texts_;
  std::function<void(wizard::Notice)> notify_;
  std::function<void()> changed_;
};

// The bytes a work writing `file` has put on its file system so far: the
// file, its ".mdf" partner, and the hidden temporary files the suite's
// atomic writers make beside them (".<name>.<suffix>.tmp").
std::uint64_t bytesWrittenFor(const std::filesystem::path& file);

// Moves `from` to `to` without replacing a file there (a copy across file
// systems); false with `error` when it cannot.
bool moveNoReplace(const std::filesystem::path& from, const std::filesystem::path& to,
                   std::string* error = nullptr);

}  // namespace single
